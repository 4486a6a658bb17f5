/*
 * Builds the numbered log path of each --repeat pass and gathers the repeat summary. Add counts
 * each run as finished or not and keeps the slowest step seen, with its script's file name and
 * pass. Text writes out those counts and that step.
 */
#include "cli/RepeatRuns.h"

#include "cli/CliText.h"
#include "cli/Console.h"

#include <QDir>
#include <QFileInfo>

namespace pakrun::cli {

QString NumberedLogPath(const QString& strLog, int nPass)
{
    const QFileInfo log(strLog);
    // Pass 7 gives "-0007"; the width is a minimum, so pass 12345 gives "-12345".
    const QString strNumber = QStringLiteral("-%1").arg(nPass, 4, 10, QLatin1Char('0'));
    // Only the last suffix stays apart: "run.tar.log" becomes "run.tar-0001.log", and "run"
    // becomes "run-0001".
    const QString strName = log.suffix().isEmpty() ? log.fileName() + strNumber
                                                   : log.completeBaseName() + strNumber + u'.' + log.suffix();
    return log.dir().filePath(strName);
}

void CRepeatSummary::Add(const QString& strScript, int nPass, bool bFinished, const std::optional<StepRecord>& slowest)
{
    ++(bFinished ? m_nFinished : m_nUnfinished);
    // On a tie the earlier step is kept, since >= returns before replacing it.
    if (!slowest || (m_slowest && m_slowest->dMs >= slowest->dMs))
        return;
    m_slowest = slowest;
    m_strSlowestScript = QFileInfo(strScript).fileName();
    m_nSlowestPass = nPass;
}

QString CRepeatSummary::Text() const
{
    QString strText = CCliText::tr("%1 回実行しました: 完了 %2、未完了 %3")
                          .arg(QString::number(m_nFinished + m_nUnfinished), QString::number(m_nFinished),
                               QString::number(m_nUnfinished));
    if (!m_slowest)
        return strText;
    // One arg() for all, so that a % in the command is not taken for a place of the text.
    return strText
        + CCliText::tr("。最も遅いステップ: %1:%2 %3 %4 ms（%5 回目）")
              .arg(ShowControls(m_strSlowestScript), QString::number(m_slowest->nLine),
                   ShowControls(m_slowest->strCommand), QString::number(m_slowest->dMs, 'f', 3),
                   QString::number(m_nSlowestPass));
}

} // namespace pakrun::cli
