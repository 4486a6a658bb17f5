/*
 * Saves bytes to a file whole or not at all, and reports why a write failed. SaveWholeFile
 * normally hands the work to QSaveFile, which writes a file beside the target and renames it over
 * the target on commit. On Unix, a name that HasKeptBytes flags goes through SaveByBytes instead,
 * which does the same with raw bytes using open, fsync and rename. Both paths write through
 * WriteAll, which prefers errno's text to Qt's.
 */
#include "text/OutputFile.h"

#include "text/FileName.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pakrun {

namespace {

#ifdef Q_OS_UNIX
/// SaveWholeFile for a name Qt cannot encode: the new file is made and renamed by bytes,
/// with the old file's permissions.
bool SaveByBytes(const QByteArray& baPath, const QByteArray& baBytes, QString& strCause)
{
    struct stat old {};
    // Keeps the old file's permission bits, set-id and sticky bits included. A file that does not
    // exist yet starts from 0666, which open then narrows by the umask.
    const mode_t mode = ::stat(baPath.constData(), &old) == 0 ? (old.st_mode & 07777) : 0666;
    QByteArray baTemp;
    int fd = -1;
    for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
        baTemp = baPath + ".tmp-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(nTry);
        // O_EXCL makes each try a new file. A name already taken (EEXIST) moves on to the next
        // count, up to 100 tries; any other error stops at once.
        fd = ::open(baTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        strCause = qt_error_string(errno);
        return false;
    }
    ::fchmod(fd, mode);  // beyond the umask, as the old file had it
    QFile file;
    bool bOk = file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)
        && WriteAll(file, baBytes.constData(), baBytes.size(), strCause);
    if (bOk && ::fsync(fd) != 0) {
        strCause = qt_error_string(errno);
        bOk = false;
    }
    file.close();
    if (bOk && ::rename(baTemp.constData(), baPath.constData()) != 0) {
        strCause = qt_error_string(errno);
        bOk = false;
    }
    if (!bOk)
        ::unlink(baTemp.constData());
    return bOk;
}
#endif

} // namespace

bool WriteAll(QFileDevice& file, const char* pData, qint64 nSize, QString& strCause)
{
    // errno is cleared first, so a nonzero value afterwards comes from this write or flush. When
    // there is none, Qt's own errorString is used.
    errno = 0;
    if (file.write(pData, nSize) == nSize && file.flush())
        return true;
    const int nErrno = errno;
    strCause = nErrno != 0 ? qt_error_string(nErrno) : file.errorString();
    return false;
}

bool SaveWholeFile(const QString& strPath, const QByteArray& baBytes, QString& strCause)
{
#ifdef Q_OS_UNIX
    if (HasKeptBytes(strPath))
        return SaveByBytes(FileNameBytes(strPath), baBytes, strCause);
#endif
    // Unbuffered, so that the disk's refusal comes from this write.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        strCause = file.errorString();
        return false;
    }
    const bool bWritten = WriteAll(file, baBytes.constData(), baBytes.size(), strCause);
    if (bWritten && file.commit())
        return true;
    if (bWritten)
        strCause = file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace pakrun
