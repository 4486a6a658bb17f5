/*
 * Holds up to kMaxRuns run records, newest first, and mirrors them to a settings array under
 * "Recent Runs". Add rewrites the whole array at once. WithKeptRuns merges in runs found elsewhere
 * and drops any whose log path, made absolute, matches a remembered run's log. It then sorts the
 * result by start time, newest first.
 */
#include "app/RunHistory.h"

#include "serial/AppSettings.h"

#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace pakrun {

namespace {

const QString kGroup = QStringLiteral("Recent Runs");

/// A stored end that this program does not know reads as none of the others would.
ERunEnd EndFromValue(int nValue)
{
    // Any integer in the range is cast as it stands; one outside it reads as Cancelled.
    return nValue >= static_cast<int>(ERunEnd::Finished) && nValue <= static_cast<int>(ERunEnd::OutOfMemory)
        ? static_cast<ERunEnd>(nValue)
        : ERunEnd::Cancelled;
}

} // namespace

void CRunHistory::Add(const RunRecord& record)
{
    m_records.prepend(record);
    while (m_records.size() > kMaxRuns)
        m_records.removeLast();
    // The list is written as soon as a run is added, not when the program exits.
    QSettings settings = OpenAppSettings();
    WriteList(settings);
}

QList<RunRecord> CRunHistory::WithKeptRuns(const QList<RunRecord>& kept) const
{
    QSet<QString> remembered;
    for (const RunRecord& record : m_records) {
        // Runs without a log are left out of the set, so they name no file and hide no kept run.
        if (!record.strLogPath.isEmpty())
            remembered.insert(QFileInfo(record.strLogPath).absoluteFilePath());
    }
    QList<RunRecord> runs = m_records;
    for (const RunRecord& record : kept) {
        if (!remembered.contains(QFileInfo(record.strLogPath).absoluteFilePath()))
            runs.append(record);
    }
    // stable_sort keeps remembered runs ahead of kept ones that share the same start time.
    std::stable_sort(runs.begin(), runs.end(), [](const RunRecord& a, const RunRecord& b) { return a.start > b.start; });
    return runs;
}

void CRunHistory::ReadList(QSettings& settings)
{
    m_records.clear();
    // A stored array longer than kMaxRuns is cut to its first kMaxRuns entries, the newest.
    const int nSize = std::min(settings.beginReadArray(kGroup), kMaxRuns);
    for (int i = 0; i < nSize; ++i) {
        settings.setArrayIndex(i);
        RunRecord record;
        record.strScript = settings.value(QStringLiteral("Script")).toString();
        record.strScriptPath = settings.value(QStringLiteral("ScriptPath")).toString();
        record.start = QDateTime::fromString(settings.value(QStringLiteral("Start")).toString(), Qt::ISODate);
        record.nMsecs = settings.value(QStringLiteral("Milliseconds")).toLongLong();
        record.eEnd = EndFromValue(settings.value(QStringLiteral("End")).toInt());
        record.strLogPath = settings.value(QStringLiteral("Log")).toString();
        m_records.append(record);
    }
    settings.endArray();
}

void CRunHistory::WriteList(QSettings& settings) const
{
    // Removing the group first clears entries left from a longer earlier array, since the write
    // covers only the current indices.
    settings.remove(kGroup);
    settings.beginWriteArray(kGroup, static_cast<int>(m_records.size()));
    for (int i = 0; i < m_records.size(); ++i) {
        const RunRecord& record = m_records[i];
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Script"), record.strScript);
        settings.setValue(QStringLiteral("ScriptPath"), record.strScriptPath);
        settings.setValue(QStringLiteral("Start"), record.start.toString(Qt::ISODate));
        settings.setValue(QStringLiteral("Milliseconds"), record.nMsecs);
        settings.setValue(QStringLiteral("End"), static_cast<int>(record.eEnd));
        settings.setValue(QStringLiteral("Log"), record.strLogPath);
    }
    settings.endArray();
}

} // namespace pakrun
