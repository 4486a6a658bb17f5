#pragma once
// Reading a text file into CR LF lines, as File>New takes its template.

#include <QString>

#include <string>

namespace pakrun {

/// Reads the file at strPath as bytes and gives every line followed by CR LF in strText.
/// A line ends at LF or CR LF; a last line without a line break is a line too; an empty
/// file gives no line. False, with strText empty, when the file cannot be read to its end.
bool ReadTemplateLines(const QString& strPath, std::string& strText);

/// The same conversion on bytes already read.
std::string ToCrLfLines(const std::string& strBytes);

} // namespace pakrun
