#include "cli/InputFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pakrun {

namespace {

/// Whether the path names something that may be read: a regular file, or on systems that
/// have them a pipe. Checked before opening, since opening a device can act on it.
bool IsReadableKind(const QString& strPath, InputFailure& failure)
{
    const QFileInfo info(strPath);
    if (info.isDir()) {
        failure.eKind = InputFailure::Directory;
        return false;
    }
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return true;  // opening will say why
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))
        return true;
#else
    if (!info.exists() || info.isFile())
        return true;
#endif
    failure.eKind = InputFailure::NotAFile;
    return false;
}

/// Reads to the end, or until more than kMaxInputBytes came.
bool ReadBounded(QFile& file, std::string& strBytes, InputFailure& failure)
{
    constexpr qint64 kChunk = 1024 * 1024;
    for (;;) {
        const std::size_t nHave = strBytes.size();
        qint64 nWant = std::min(kChunk, kMaxInputBytes + 1 - static_cast<qint64>(nHave));
        // Within the room reserved for a file of known size, so that it is never moved.
        if (strBytes.capacity() > nHave)
            nWant = std::min(nWant, static_cast<qint64>(strBytes.capacity() - nHave));
        strBytes.resize(nHave + static_cast<std::size_t>(nWant));
        const qint64 nRead = file.read(strBytes.data() + nHave, nWant);
        strBytes.resize(nHave + static_cast<std::size_t>(std::max<qint64>(nRead, 0)));
        if (nRead < 0) {
            failure.eKind = InputFailure::Read;
            failure.strCause = file.errorString();
            return false;
        }
        if (static_cast<qint64>(strBytes.size()) > kMaxInputBytes) {
            failure.eKind = InputFailure::TooLarge;
            failure.nSize = file.isSequential() ? -1 : std::max(file.size(), kMaxInputBytes + 1);
            return false;
        }
        if (nRead == 0)
            return true;
    }
}

} // namespace

std::optional<std::string> ReadInputFile(const QString& strPath, InputFailure& failure)
{
    if (!IsReadableKind(strPath, failure))
        return std::nullopt;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        failure.eKind = InputFailure::Open;
        failure.strCause = file.errorString();
        return std::nullopt;
    }
    std::string strBytes;
    if (!file.isSequential()) {
        const qint64 nSize = file.size();
        if (nSize > kMaxInputBytes) {
            failure.eKind = InputFailure::TooLarge;
            failure.nSize = nSize;
            return std::nullopt;
        }
        // One more byte than the size, so that the read that finds the end needs no growth.
        strBytes.reserve(static_cast<std::size_t>(nSize) + 1);
    }
    if (!ReadBounded(file, strBytes, failure))
        return std::nullopt;
    // What a pipe left unused is given back; a file's room was reserved to fit.
    if (file.isSequential())
        strBytes.shrink_to_fit();
    return strBytes;
}

QString DescribeSize(qint64 nSize)
{
    return QStringLiteral("%1 MiB (%2 bytes)").arg(static_cast<double>(nSize) / (1024.0 * 1024.0), 0, 'f', 1).arg(nSize);
}

} // namespace pakrun
