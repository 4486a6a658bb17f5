#pragma once
// Reading a script or a document whole, bounded by what is sensible instead of by memory:
// only a regular file or a pipe (for a document: only a regular file) is read, and at most
// kMaxInputBytes of it.

#include <QByteArray>
#include <QString>

class QFile;

#include <functional>
#include <optional>
#include <string>

namespace pakrun {

/// The largest file that is read: 256 MiB.
inline constexpr qint64 kMaxInputBytes = qint64{256} * 1024 * 1024;

/// Why a file was not read.
struct InputFailure {
    enum EKind { Open, Directory, NotAFile, TooLarge, Read, Cancelled };
    EKind eKind = Open;
    qint64 nSize = -1;  ///< TooLarge: the file's size, or -1 for a pipe that held more
    QString strCause;   ///< Open, Read: the system's description
};

/// Asked now and then while a file is read or a pipe is waited for; true gives up (Cancelled).
using FnCancelled = std::function<bool()>;

/// The bytes of the file at strPath; nothing, with failure set, when it cannot or must not
/// be read. A device (/dev/zero, a serial line) is refused before it is opened. A pipe
/// that no one writes to yet is waited for as long as fnCancelled (if given) says false.
std::optional<std::string> ReadInputFile(const QString& strPath, InputFailure& failure,
                                         const FnCancelled& fnCancelled = {});

/// The bytes of the regular file (or link to one) at strPath, read as ReadInputFile reads them.
/// A pipe is refused too (NotAFile), never opened: one no one writes to would hold the caller
/// forever, and a window's program has no way to give up on it.
std::optional<std::string> ReadRegularInputFile(const QString& strPath, InputFailure& failure);

/// The same as ReadRegularInputFile, in a QByteArray: a document keeps the bytes it read as
/// they are, with no copy.
std::optional<QByteArray> ReadRegularInputBytes(const QString& strPath, InputFailure& failure);

/// Opens the regular file (or link to one) at strPath for reading, without reading it:
/// anything else is refused as ReadRegularInputFile refuses it, never opened.
bool OpenRegularInputFile(const QString& strPath, QFile& file, InputFailure& failure);

/// "300.0 MiB (314572800 bytes)".
QString DescribeSize(qint64 nSize);

} // namespace pakrun
