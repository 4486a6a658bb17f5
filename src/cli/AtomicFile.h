#pragma once
// A file that appears whole or not at all. Its bytes go into a temporary file beside the
// target, which takes the target's place only when Commit succeeds; on any failure the
// temporary is removed and an old file of that name stays as it was. Every write is
// checked, and a failure names its real cause (such as a full disk).
// A target that exists and is not a regular file (a device such as /dev/null, a pipe)
// cannot be replaced and is written directly.
// A target that is a symbolic link is followed (the file it points to is replaced), unless
// the link lies in a shared sticky folder such as /tmp and belongs to another user, who
// could point it anywhere: that is refused, as the kernel refuses to follow it (its
// protected-symlinks rule). With ReplaceLinks, the link itself is replaced instead.

#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace pakrun::cli {

class CAtomicFile {
public:
    /// strWhat names the file in messages (CCliText::tr("ログ") gives "ログ 'PATH' に書けません: CAUSE").
    CAtomicFile(QString strPath, QString strWhat);
    /// Removes the temporary file when Commit was not reached.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    /// A target that is a symbolic link is replaced by the file, never followed (a log folder,
    /// where any name may be planted). Before Open.
    void ReplaceLinks() { m_bReplaceLinks = true; }
    /// Creates the temporary file (or opens the device); false with strError set.
    /// fnCancelled (if given) is asked while a pipe waits for its reader: true gives up,
    /// with strError empty.
    bool Open(QString& strError, const std::function<bool()>& fnCancelled = {});
    /// Appends nSize bytes. After the first failure nothing more is written and false is
    /// returned; Commit then reports the cause.
    bool Write(const char* pData, std::size_t nSize);
    /// Writes out what is buffered, makes it durable and puts the file in place of the
    /// target; false with strError set, the temporary removed and the old file untouched.
    bool Commit(QString& strError);
    /// Drops what was written: the temporary is removed, the target stays as it was.
    void Discard();

    bool IsDirect() const { return m_bDirect; }
    /// The temporary file while one is open (for tests and messages); empty otherwise.
    QString TempPath() const { return m_bDirect || !m_file.isOpen() ? QString() : m_strTemp; }

private:
    bool OpenTemporary();
    void KeepTargetPermissions();
    /// Opens a device or a pipe for writing through; false when given up (no cause kept).
    bool OpenDirect(const std::function<bool()>& fnCancelled);
    bool FlushBuffer();
    /// Writes nSize bytes to the file now; false with the cause kept.
    bool WriteOut(const char* pData, std::size_t nSize);
    /// Keeps the first failure's cause.
    void Fail(const QString& strCause);
    QString Message() const;

    QString m_strPath;    ///< as given, for messages
    QString m_strTarget;  ///< the file to replace (a symbolic link's target)
    QString m_strTemp;    ///< the temporary file while there is one
    QString m_strWhat;
    QFile m_file;
    std::string m_buffer;  ///< small writes gathered into one system call
    QString m_strCause;    ///< the first failure; empty while all is well
    bool m_bDirect = false;
    bool m_bReplaceLinks = false;
    bool m_bDone = false;  ///< committed or discarded
};

/// An open CAtomicFile as a write-only QIODevice, for writers that stream into a device
/// (QXmlStreamWriter); a failed write fails the device, and the file's Commit names the cause.
class CAtomicFileDevice : public QIODevice {
public:
    explicit CAtomicFileDevice(CAtomicFile& file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char* /*pData*/, qint64 /*nMax*/) override { return -1; }
    qint64 writeData(const char* pData, qint64 nSize) override
    {
        return m_file.Write(pData, static_cast<std::size_t>(nSize)) ? nSize : -1;
    }

private:
    CAtomicFile& m_file;
};

} // namespace pakrun::cli
