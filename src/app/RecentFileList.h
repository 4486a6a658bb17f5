#pragma once
// The list of recently used files, newest first, kept in the user's settings under
// "Recent File List" as File1, File2, ...

#include <QString>
#include <QStringList>

class QSettings;

namespace pakrun {

class CRecentFileList {
public:
    explicit CRecentFileList(int nSize = 4, int nMaxDisplayLength = 30);

    /// Puts strPath (made absolute) at the front; an older entry of the same file goes.
    void Add(const QString& strPath);
    void Remove(int nIndex);
    int GetSize() const { return static_cast<int>(m_files.size()); }
    int GetMaxSize() const { return m_nSize; }
    QString GetFile(int nIndex) const { return m_files.value(nIndex); }
    const QStringList& GetFiles() const { return m_files; }

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    /// The menu text of entry nIndex: "&1 " and the path, relative to strCurDir when the file
    /// lies there, abbreviated to the display length; '&' in names doubled.
    QString GetMenuText(int nIndex, const QString& strCurDir) const;

private:
    int m_nSize;
    int m_nMaxDisplayLength;
    QStringList m_files;
};

/// Shortens a path to at most nMax characters by putting "..." for leading directories
/// after the root ("/.../dir/file"). With bAtLeastName the file name is kept whole even
/// when it alone is longer.
QString AbbreviateName(const QString& strPath, int nMax, bool bAtLeastName);

} // namespace pakrun
