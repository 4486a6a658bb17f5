#include "text/InputFile.h"

#include "text/FileName.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace pakrun {

namespace {

constexpr qint64 kFileChunk = 1024 * 1024;
constexpr qint64 kPipeChunk = 64 * 1024;  ///< what a pipe holds at most on Linux

enum class EKind { File, Pipe, Refused };

/// What the path names: a regular file, a pipe (where the system has them and bPipes takes
/// them), or something that must not be read. Checked before opening, since opening a device can act on it.
EKind KindOf(const QString& strPath, bool bPipes, InputFailure& failure)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(FileNameBytes(strPath).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return EKind::File;  // a missing file: opening says why
    if (S_ISDIR(st.st_mode)) {
        failure.eKind = InputFailure::Directory;
        return EKind::Refused;
    }
    if (S_ISFIFO(st.st_mode) && bPipes)
        return EKind::Pipe;
#else
    (void)bPipes;  // no pipes in the file system here
    const QFileInfo info(strPath);
    if (info.isDir()) {
        failure.eKind = InputFailure::Directory;
        return EKind::Refused;
    }
    if (!info.exists() || info.isFile())
        return EKind::File;
#endif
    failure.eKind = InputFailure::NotAFile;
    return EKind::Refused;
}

/// Room for up to nChunk bytes after nHave, within the bound and within the room reserved for a
/// file of known size (so that it is never moved); the string is grown to hold them.
template <typename Bytes>
qint64 GrowForRead(Bytes& strBytes, std::size_t nHave, qint64 nChunk)
{
    qint64 nWant = std::min(nChunk, kMaxInputBytes + 1 - static_cast<qint64>(nHave));
    const auto nCapacity = static_cast<std::size_t>(strBytes.capacity());
    if (nCapacity > nHave)
        nWant = std::min(nWant, static_cast<qint64>(nCapacity - nHave));
    strBytes.resize(static_cast<decltype(strBytes.size())>(nHave + static_cast<std::size_t>(nWant)));
    return nWant;
}

template <typename Bytes>
bool IsOverBound(const Bytes& strBytes)
{
    return static_cast<qint64>(strBytes.size()) > kMaxInputBytes;
}

/// Reads a regular file to its end, or until more than kMaxInputBytes came.
template <typename Bytes>
bool ReadFile(QFile& file, Bytes& strBytes, InputFailure& failure, const FnCancelled& fnCancelled)
{
    for (;;) {
        const auto nHave = static_cast<std::size_t>(strBytes.size());
        const qint64 nWant = GrowForRead(strBytes, nHave, kFileChunk);
        const qint64 nRead = file.read(strBytes.data() + nHave, nWant);
        strBytes.resize(static_cast<decltype(strBytes.size())>(nHave + static_cast<std::size_t>(std::max<qint64>(nRead, 0))));
        if (nRead < 0) {
            failure.eKind = InputFailure::Read;
            failure.strCause = file.errorString();
            return false;
        }
        if (IsOverBound(strBytes)) {
            failure.eKind = InputFailure::TooLarge;
            failure.nSize = std::max(file.size(), kMaxInputBytes + 1);
            return false;
        }
        if (nRead == 0)
            return true;
        if (fnCancelled && fnCancelled()) {
            failure.eKind = InputFailure::Cancelled;
            return false;
        }
    }
}

/// Opens the regular file at strPath. Where the system allows, it is opened without waiting
/// and checked once open, since a pipe or a device may have taken its place after it was looked
/// at: opening a pipe would wait for a writer, reading a device would not end.
bool OpenRegularFile(const QString& strPath, QFile& file, InputFailure& failure)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(FileNameBytes(strPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure.eKind = InputFailure::Open;
        failure.strCause = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        failure.eKind = InputFailure::NotAFile;
        return false;
    }
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
#else
    (void)strPath;  // the file is named already
    if (file.open(QIODevice::ReadOnly))
        return true;
#endif
    failure.eKind = InputFailure::Open;
    failure.strCause = file.errorString();
    return false;
}

template <typename Bytes = std::string>
std::optional<Bytes> ReadRegularFile(const QString& strPath, InputFailure& failure, const FnCancelled& fnCancelled)
{
    QFile file(strPath);
    if (!OpenRegularFile(strPath, file, failure))
        return std::nullopt;
    const qint64 nSize = file.size();
    if (nSize > kMaxInputBytes) {
        failure.eKind = InputFailure::TooLarge;
        failure.nSize = nSize;
        return std::nullopt;
    }
    // One more byte than the size, so that the read that finds the end needs no growth.
    Bytes strBytes;
    strBytes.reserve(static_cast<decltype(strBytes.size())>(nSize + 1));
    if (!ReadFile(file, strBytes, failure, fnCancelled))
        return std::nullopt;
    return strBytes;
}

#ifdef Q_OS_UNIX

/// The pipe's reader: opened without waiting for a writer, then waited on in short slices,
/// so that a pipe no one writes to never holds the program beyond what fnCancelled allows.
class CPipeReader {
public:
    explicit CPipeReader(const QString& strPath)
        : m_fd(::open(FileNameBytes(strPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~CPipeReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CPipeReader(const CPipeReader&) = delete;
    CPipeReader& operator=(const CPipeReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    bool ReadAll(std::string& strBytes, InputFailure& failure, const FnCancelled& fnCancelled)
    {
        constexpr int kSliceMs = 100;
        for (;;) {
            // Before a writer comes, poll reports nothing (a read would report an end).
            pollfd pfd{m_fd, POLLIN, 0};
            const int nReady = ::poll(&pfd, 1, kSliceMs);
            if (nReady > 0) {
                const std::size_t nHave = strBytes.size();
                const ssize_t nRead = ::read(m_fd, strBytes.data() + nHave, static_cast<std::size_t>(GrowForRead(strBytes, nHave, kPipeChunk)));
                strBytes.resize(nHave + static_cast<std::size_t>(std::max<ssize_t>(nRead, 0)));
                if (nRead == 0)
                    return true;
                if (nRead < 0 && errno != EAGAIN && errno != EINTR)
                    return Fail(failure, InputFailure::Read);
                if (IsOverBound(strBytes)) {
                    failure.eKind = InputFailure::TooLarge;
                    return false;
                }
            } else if (nReady < 0 && errno != EINTR) {
                return Fail(failure, InputFailure::Read);
            }
            if (fnCancelled && fnCancelled()) {
                failure.eKind = InputFailure::Cancelled;
                return false;
            }
        }
    }

    static bool Fail(InputFailure& failure, InputFailure::EKind eKind)
    {
        failure.eKind = eKind;
        failure.strCause = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

private:
    int m_fd;
};

std::optional<std::string> ReadPipe(const QString& strPath, InputFailure& failure, const FnCancelled& fnCancelled)
{
    CPipeReader reader(strPath);
    if (!reader.IsOpen()) {
        CPipeReader::Fail(failure, InputFailure::Open);
        return std::nullopt;
    }
    std::string strBytes;
    if (!reader.ReadAll(strBytes, failure, fnCancelled))
        return std::nullopt;
    // What the growth left unused is given back.
    strBytes.shrink_to_fit();
    return strBytes;
}

#endif

std::optional<std::string> ReadInput(const QString& strPath, bool bPipes, InputFailure& failure, const FnCancelled& fnCancelled)
{
    switch (KindOf(strPath, bPipes, failure)) {
    case EKind::Refused:
        return std::nullopt;
#ifdef Q_OS_UNIX
    case EKind::Pipe:
        return ReadPipe(strPath, failure, fnCancelled);
#endif
    default:
        return ReadRegularFile(strPath, failure, fnCancelled);
    }
}

} // namespace

std::optional<std::string> ReadInputFile(const QString& strPath, InputFailure& failure, const FnCancelled& fnCancelled)
{
    return ReadInput(strPath, true, failure, fnCancelled);
}

std::optional<std::string> ReadRegularInputFile(const QString& strPath, InputFailure& failure)
{
    return ReadInput(strPath, false, failure, {});
}

std::optional<QByteArray> ReadRegularInputBytes(const QString& strPath, InputFailure& failure)
{
    if (KindOf(strPath, false, failure) == EKind::Refused)
        return std::nullopt;
    return ReadRegularFile<QByteArray>(strPath, failure, {});
}

bool OpenRegularInputFile(const QString& strPath, QFile& file, InputFailure& failure)
{
    return KindOf(strPath, false, failure) != EKind::Refused && OpenRegularFile(strPath, file, failure);
}

QString DescribeSize(qint64 nSize)
{
    return QCoreApplication::translate("InputFile", "%1 MiB（%2 バイト）")
        .arg(static_cast<double>(nSize) / (1024.0 * 1024.0), 0, 'f', 1)
        .arg(nSize);
}

} // namespace pakrun
