#pragma once
// File names as the system gives them: bytes. A name that is not valid UTF-8 (a CP932 name
// from Windows, say) still names its file: its stray bytes are kept in the text as lone
// surrogates U+DC80..U+DCFF, as Python keeps them, and FileNameBytes gives the bytes back.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace pakrun {

/// The name of baName's bytes as text: UTF-8 decoded, every byte that is no part of valid
/// UTF-8 kept as U+DC00 + the byte.
QString FileNameFromBytes(const QByteArray& baName);
/// The arguments after the program's name, once the application has taken its own. On Unix
/// they are the system's bytes (FileNameFromBytes), so that a file name that is not UTF-8
/// still names its file.
QStringList ProgramArguments(const QCoreApplication& app, int argc, char** argv);
/// The system's bytes of a name: the bytes kept by FileNameFromBytes, the rest as
/// QFile::encodeName gives it.
QByteArray FileNameBytes(const QString& strName);
/// The byte a character of such a name stands for (a lone U+DC80..U+DCFF), or -1.
int KeptByte(const QString& strName, qsizetype i);
/// True when strName holds a byte kept by FileNameFromBytes: Qt's own file classes, which
/// encode names as UTF-8, cannot reach its file.
bool HasKeptBytes(const QString& strName);
/// strName as a person reads it in a title or a message: every kept byte as \xNN.
QString ShownFileName(const QString& strName);
/// The file a file dialog chose, by its system bytes: Qt shows a byte that is no part of
/// valid UTF-8 as U+FFFD, so such a path names no file. When it does not, the one entry of
/// its folder (and so on up) that Qt shows under that name is taken instead. Any other path
/// is given back as it is.
QString FileNameOnDisk(const QString& strPath);

} // namespace pakrun
