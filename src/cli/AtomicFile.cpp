#include "cli/AtomicFile.h"

#include "cli/CliText.h"
#include "lang/SystemText.h"
#include "text/FileName.h"
#include "text/OutputFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pakrun::cli {

namespace {

/// Writes are gathered up to this size; a larger piece goes out on its own.
constexpr std::size_t kBufferSize = 64 * 1024;

std::filesystem::path ToFsPath(const QString& strPath)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(strPath.toStdWString());
#else
    return std::filesystem::path(FileNameBytes(strPath).toStdString());
#endif
}

/// Replaces strTo by strFrom in one step (over an existing file on every system).
bool ReplaceFile(const QString& strFrom, const QString& strTo, QString& strCause)
{
    std::error_code error;
    std::filesystem::rename(ToFsPath(strFrom), ToFsPath(strTo), error);
    if (!error)
        return true;
    strCause = QString::fromLocal8Bit(error.message().c_str());
    return false;
}

#ifdef Q_OS_UNIX
/// Opens a FIFO for writing without blocking until a reader comes: nothing signals a reader's
/// arrival, so the open is tried again every kRetryMs while fnCancelled says false.
/// Gives the descriptor (blocking again), or -1 with errno set (ECANCELED when given up).
int OpenFifoForWriting(const QString& strPath, const std::function<bool()>& fnCancelled)
{
    constexpr unsigned long kRetryMs = 50;
    for (;;) {
        const int fd = ::open(QFile::encodeName(strPath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO)
            return -1;
        if (fnCancelled && fnCancelled()) {
            errno = ECANCELED;
            return -1;
        }
        QThread::msleep(kRetryMs);
    }
}

/// Whether the symbolic link at strPath is one the kernel's protected-symlinks rule would not
/// let another user follow: in a sticky folder that anyone may write to, owned neither by
/// the folder's owner nor by us.
bool IsProtectedLink(const QString& strPath)
{
    struct stat link {};
    struct stat dir {};
    const QByteArray baDir = QFile::encodeName(QFileInfo(strPath).absolutePath());
    if (::lstat(QFile::encodeName(strPath).constData(), &link) != 0 || ::stat(baDir.constData(), &dir) != 0)
        return false;
    const bool bShared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return bShared && link.st_uid != dir.st_uid && link.st_uid != ::geteuid();
}

bool IsFifo(const QString& strPath)
{
    struct stat st {};
    return ::stat(QFile::encodeName(strPath).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}
#endif

/// Whether a symbolic link must not be followed to the file it names.
bool IsLinkRefused(const QString& strPath)
{
#ifdef Q_OS_UNIX
    return IsProtectedLink(strPath);
#else
    (void)strPath;
    return false;
#endif
}

} // namespace

CAtomicFile::CAtomicFile(QString strPath, QString strWhat)
    : m_strPath(std::move(strPath)), m_strTarget(m_strPath), m_strWhat(std::move(strWhat))
{
}

CAtomicFile::~CAtomicFile()
{
    if (!m_bDone)
        Discard();
}

bool CAtomicFile::Open(QString& strError, const std::function<bool()>& fnCancelled)
{
    const QFileInfo info(m_strPath);
    if (info.isSymLink() && m_bReplaceLinks) {
        // Whatever it points to, the link is what the new file replaces.
        OpenTemporary();
    } else if (info.isSymLink() && IsLinkRefused(m_strPath)) {
        Fail(CCliText::tr("共有フォルダにある他のユーザのシンボリックリンクです。たどりません"));
    } else if (info.isDir()) {
        Fail(CCliText::tr("フォルダです"));
    } else if (info.exists() && !info.isFile()) {
        // A device or a pipe: written through, since it cannot be replaced.
        m_bDirect = true;
        if (!OpenDirect(fnCancelled)) {
            strError.clear();
            m_bDone = true;
            return false;
        }
    } else {
        // A link stays a link: the file it points to is the one replaced.
        if (info.isSymLink())
            m_strTarget = info.symLinkTarget();
        OpenTemporary();
    }
    if (m_strCause.isEmpty())
        return true;
    strError = Message();
    m_bDone = true;
    return false;
}

bool CAtomicFile::OpenDirect(const std::function<bool()>& fnCancelled)
{
    m_file.setFileName(m_strPath);
#ifdef Q_OS_UNIX
    if (IsFifo(m_strPath)) {
        const int fd = OpenFifoForWriting(m_strPath, fnCancelled);
        if (fd < 0) {
            if (errno == ECANCELED)
                return false;
            Fail(qt_error_string(errno));
        } else if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            Fail(m_file.errorString());
        }
        return true;
    }
#else
    (void)fnCancelled;
#endif
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(m_file.errorString());
    return true;
}

bool CAtomicFile::OpenTemporary()
{
    const QString strBase = m_strTarget + QStringLiteral(".tmp-%1-").arg(QCoreApplication::applicationPid());
    for (int nTry = 0; nTry < 100 && !m_file.isOpen(); ++nTry) {
        const QString strTemp = strBase + QString::number(nTry);
#ifdef Q_OS_UNIX
        // By the name's own bytes, which Qt would not keep for a name that is not UTF-8.
        const int fd = ::open(FileNameBytes(strTemp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || !m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            Fail(qt_error_string(errno));
            if (fd >= 0) {
                ::close(fd);
                ::unlink(FileNameBytes(strTemp).constData());
            }
            return false;
        }
#else
        m_file.setFileName(strTemp);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)
            && (m_file.error() != QFileDevice::OpenError || !m_file.exists())) {
            Fail(m_file.errorString());
            return false;
        }
#endif
        if (m_file.isOpen())
            m_strTemp = strTemp;
    }
    if (!m_file.isOpen()) {
        Fail(CCliText::tr("隣に一時ファイルを作る名前が見つかりません"));
        return false;
    }
    KeepTargetPermissions();
    return true;
}

void CAtomicFile::KeepTargetPermissions()
{
    // The file that takes the target's place keeps the target's permissions (not a link's).
#ifdef Q_OS_UNIX
    struct stat target {};
    if (::lstat(FileNameBytes(m_strTarget).constData(), &target) == 0 && S_ISREG(target.st_mode))
        ::fchmod(m_file.handle(), target.st_mode & 07777);
#else
    const QFileInfo target(m_strTarget);
    if (target.exists() && !target.isSymLink())
        m_file.setPermissions(target.permissions());
#endif
}

bool CAtomicFile::Write(const char* pData, std::size_t nSize)
{
    if (!m_strCause.isEmpty() || m_bDone)
        return false;
    if (m_buffer.size() + nSize > kBufferSize && !FlushBuffer())
        return false;
    if (nSize >= kBufferSize)
        return WriteOut(pData, nSize);
    m_buffer.append(pData, nSize);
    return true;
}

bool CAtomicFile::FlushBuffer()
{
    if (m_buffer.empty())
        return true;
    const bool bOk = WriteOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return bOk;
}

bool CAtomicFile::WriteOut(const char* pData, std::size_t nSize)
{
    QString strCause;
    if (WriteAll(m_file, pData, static_cast<qint64>(nSize), strCause))
        return true;
    Fail(strCause);
    return false;
}

bool CAtomicFile::Commit(QString& strError)
{
    if (m_bDone) {
        strError = Message();
        return false;
    }
    if (m_strCause.isEmpty() && FlushBuffer()) {
#ifdef Q_OS_UNIX
        // Some file systems report a lack of room only here; a device may not support it.
        if (!m_bDirect && ::fsync(m_file.handle()) != 0)
            Fail(qt_error_string(errno));
#endif
    }
    const QString strTemp = m_strTemp;
    m_file.close();
    if (m_strCause.isEmpty() && m_file.error() != QFileDevice::NoError)
        Fail(m_file.errorString());
    QString strCause;
    if (m_strCause.isEmpty() && !m_bDirect && !ReplaceFile(strTemp, m_strTarget, strCause))
        Fail(strCause);
    if (m_strCause.isEmpty()) {
        m_bDone = true;
        return true;
    }
    Discard();
    strError = Message();
    return false;
}

void CAtomicFile::Discard()
{
    m_bDone = true;
    m_buffer.clear();
    if (m_file.isOpen())
        m_file.close();
    if (m_bDirect || m_strTemp.isEmpty())
        return;
#ifdef Q_OS_UNIX
    ::unlink(FileNameBytes(m_strTemp).constData());
#else
    QFile::remove(m_strTemp);
#endif
    m_strTemp.clear();
}

void CAtomicFile::Fail(const QString& strCause)
{
    if (m_strCause.isEmpty())
        m_strCause = strCause.isEmpty() ? CCliText::tr("原因は分かりません") : CSystemText::FileCause(strCause);
}

QString CAtomicFile::Message() const
{
    return CCliText::tr("%1 '%2' に書けません: %3").arg(m_strWhat, m_strPath, m_strCause);
}

} // namespace pakrun::cli
