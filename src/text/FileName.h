#pragma once
// File names as the system gives them: bytes. A name that is not valid UTF-8 (a CP932 name
// from Windows, say) still names its file: its stray bytes are kept in the text as lone
// surrogates U+DC80..U+DCFF, as Python keeps them, and FileNameBytes gives the bytes back.

#include <QByteArray>
#include <QString>

namespace pakrun {

/// The name of baName's bytes as text: UTF-8 decoded, every byte that is no part of valid
/// UTF-8 kept as U+DC00 + the byte.
QString FileNameFromBytes(const QByteArray& baName);
/// The system's bytes of a name: the bytes kept by FileNameFromBytes, the rest as
/// QFile::encodeName gives it.
QByteArray FileNameBytes(const QString& strName);
/// The byte a character of such a name stands for (a lone U+DC80..U+DCFF), or -1.
int KeptByte(const QString& strName, qsizetype i);

} // namespace pakrun
