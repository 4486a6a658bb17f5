#pragma once
// Writing bytes to a file with the cause of a failure: a write cut short (a full disk)
// leaves Qt with no cause ("Unknown error"), while errno still has it.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace pakrun {

/// Writes nSize bytes at pData to file and flushes Qt's buffer; false, with the system's
/// text of the cause in strCause, when not all of them went out.
bool WriteAll(QFileDevice& file, const char* pData, qint64 nSize, QString& strCause);

/// Puts baBytes in the file at strPath whole or not at all: they go to a new file beside it,
/// which takes its place when written, so a failure mid-way leaves the old file whole. A
/// name that is not UTF-8 (FileNameFromBytes) is written by its own bytes. False with the
/// cause in strCause.
bool SaveWholeFile(const QString& strPath, const QByteArray& baBytes, QString& strCause);

} // namespace pakrun
