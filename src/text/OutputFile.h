#pragma once
// Writing bytes to a file with the cause of a failure: a write cut short (a full disk)
// leaves Qt with no cause ("Unknown error"), while errno still has it.

#include <QFileDevice>
#include <QString>

namespace pakrun {

/// Writes nSize bytes at pData to file and flushes Qt's buffer; false, with the system's
/// text of the cause in strCause, when not all of them went out.
bool WriteAll(QFileDevice& file, const char* pData, qint64 nSize, QString& strCause);

} // namespace pakrun
