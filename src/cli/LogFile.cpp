#include "cli/LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pakrun::cli {

namespace {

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

bool IsFifo(const QString& strPath)
{
    struct stat st {};
    return ::stat(QFile::encodeName(strPath).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

/// The FIFO opened for writing, or nothing with strError set (empty when given up).
std::unique_ptr<QFile> OpenFifo(const QString& strPath, QString& strError, const std::function<bool()>& fnCancelled)
{
    const int fd = OpenFifoForWriting(strPath, fnCancelled);
    const int nErrno = errno;
    auto pFile = std::make_unique<QFile>(strPath);
    if (fd >= 0 && pFile->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return pFile;
    if (fd >= 0)
        ::close(fd);
    const QString strCause = fd >= 0 ? pFile->errorString() : qt_error_string(nErrno);
    strError = fd < 0 && nErrno == ECANCELED ? QString() : QStringLiteral("cannot write log '%1': %2").arg(strPath, strCause);
    return nullptr;
}
#endif

} // namespace

bool CLogFile::Open(QString& strError, const std::function<bool()>& fnCancelled)
{
#ifdef Q_OS_UNIX
    if (IsFifo(m_strPath)) {
        m_pFile = OpenFifo(m_strPath, strError, fnCancelled);
        return m_pFile != nullptr;
    }
#else
    (void)fnCancelled;
#endif
    const QFileInfo info(m_strPath);
    if (info.exists() && !info.isFile() && !info.isDir())
        m_pFile = std::make_unique<QFile>(m_strPath);
    else
        m_pFile = std::make_unique<QSaveFile>(m_strPath);
    if (m_pFile->open(QIODevice::WriteOnly))
        return true;
    strError = Failure();
    return false;
}

bool CLogFile::Save(const std::string& strLog, QString& strError)
{
    const qint64 nSize = static_cast<qint64>(strLog.size());
    bool bOk = m_pFile->write(strLog.data(), nSize) == nSize;
    if (auto* pSaveFile = qobject_cast<QSaveFile*>(m_pFile.get()))
        bOk = pSaveFile->commit() && bOk;
    else
        bOk = m_pFile->flush() && bOk;
    if (!bOk)
        strError = Failure();
    return bOk;
}

QString CLogFile::Failure() const
{
    return QStringLiteral("cannot write log '%1': %2").arg(m_strPath, m_pFile->errorString());
}

} // namespace pakrun::cli
