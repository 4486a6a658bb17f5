/*
 * Keeps a capped list of absolute paths with no duplicates, newest first, and stores it in the
 * settings as File1..FileN keys. It also builds menu labels shortened by AbbreviateName. Names
 * that carry kept bytes are written and read back as byte arrays, so they survive the round trip.
 */
#include "app/RecentFileList.h"

#include "text/FileName.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace pakrun {

static const char* const kSection = "Recent File List";

CRecentFileList::CRecentFileList(int nSize, int nMaxDisplayLength)
    : m_nSize(nSize), m_nMaxDisplayLength(nMaxDisplayLength)
{
}

void CRecentFileList::Add(const QString& strPath)
{
    // Making the path absolute before removeAll means the same file, given once relatively and
    // once absolutely, becomes one entry.
    const QString strFull = QFileInfo(strPath).absoluteFilePath();
    m_files.removeAll(strFull);
    m_files.prepend(strFull);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_files.size())
        m_files.removeAt(nIndex);
}

void CRecentFileList::ReadList(QSettings& settings)
{
    m_files.clear();
    settings.beginGroup(kSection);
    for (int i = 0; i < m_nSize; ++i) {
        const QVariant value = settings.value(QStringLiteral("File%1").arg(i + 1));
        // A name that is not UTF-8 is kept as its bytes.
        const QString strFile = value.typeId() == QMetaType::QByteArray ? FileNameFromBytes(value.toByteArray())
                                                                         : value.toString();
        // Empty and repeated keys are skipped, so settings with gaps still give a compact list.
        if (!strFile.isEmpty() && !m_files.contains(strFile))
            m_files.append(strFile);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const
{
    settings.beginGroup(kSection);
    for (int i = 0; i < m_nSize; ++i) {
        const QString strKey = QStringLiteral("File%1").arg(i + 1);
        // Keys beyond the current list are removed, so a shorter list leaves no stale entries from
        // an earlier, longer one.
        if (i < m_files.size() && HasKeptBytes(m_files[i]))
            settings.setValue(strKey, FileNameBytes(m_files[i]));
        else if (i < m_files.size())
            settings.setValue(strKey, m_files[i]);
        else
            settings.remove(strKey);
    }
    settings.endGroup();
}

QString CRecentFileList::GetMenuText(int nIndex, const QString& strCurDir) const
{
    const QFileInfo info(GetFile(nIndex));
    QString strName = info.absoluteFilePath();
    if (!strCurDir.isEmpty() && QDir(strCurDir) == info.absoluteDir())
        strName = info.fileName();
    strName = AbbreviateName(ShownFileName(strName), m_nMaxDisplayLength, true);
    // Doubling '&' keeps it from becoming a mnemonic, so the leading "&1" (for nIndex 0) is the
    // only one.
    strName.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(nIndex + 1).arg(strName);
}

QString AbbreviateName(const QString& strPath, int nMax, bool bAtLeastName)
{
    if (strPath.size() <= nMax)
        return strPath;
    const QString strEllipsis = QStringLiteral("...");
    const QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString strRoot = strPath.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    // When even "/..." plus "/name" is too long, the name alone is returned, or only its last nMax
    // characters without bAtLeastName.
    if (strRoot.size() + strEllipsis.size() + 1 + strName.size() > nMax)
        return bAtLeastName ? strName : strName.right(nMax);

    // Drop leading directories until root + "..." + the rest fits.
    QString strRest = strPath.mid(strRoot.size());
    // Example: "/home/user/projects/a.txt" with nMax 20 starts with rest
    // "home/user/projects/a.txt" (1+3+24=28). It is cut to "/user/projects/a.txt" (24), then to
    // "/projects/a.txt" (19), which gives "/.../projects/a.txt".
    while (strRoot.size() + strEllipsis.size() + strRest.size() > nMax) {
        const int nSlash = strRest.indexOf(QLatin1Char('/'), 1);
        if (nSlash < 0)
            break;
        strRest = strRest.mid(nSlash);
    }
    // When no slash was left to cut at, the rest still gets a separator after the ellipsis.
    if (!strRest.startsWith(QLatin1Char('/')))
        strRest.prepend(QLatin1Char('/'));
    return strRoot + strEllipsis + strRest;
}

} // namespace pakrun
