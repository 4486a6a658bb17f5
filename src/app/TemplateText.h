#pragma once
// Finding the File>New template and reading it into CR LF lines.

#include "lang/Translation.h"

#include <QString>

#include <string>

namespace pakrun {

/// The template's file name.
inline constexpr char kTemplateFile[] = "Pakrun.txt";
/// The English template's file name.
inline constexpr char kEnglishTemplateFile[] = "Pakrun_en.txt";

/// Where File>New reads its template, for a program in strAppDir (with its trailing '/', or
/// empty): Pakrun.txt in that directory (the build tree, a Windows install); when that file
/// does not exist, the one in the installed data directory beside it (../share/pakrun), if
/// that exists; else the first path, which then gives an empty window. In English,
/// Pakrun_en.txt is looked for the same way first.
QString FindTemplateFile(const QString& strAppDir, ELanguage eLanguage = ELanguage::Japanese);

/// Reads the file at strPath as bytes and gives every line followed by CR LF in strText.
/// A line ends at LF or CR LF; a last line without a line break is a line too; an empty
/// file gives no line. False, with strText empty, when the file cannot be read to its end.
bool ReadTemplateLines(const QString& strPath, std::string& strText);

/// The same conversion on bytes already read.
std::string ToCrLfLines(const std::string& strBytes);

} // namespace pakrun
