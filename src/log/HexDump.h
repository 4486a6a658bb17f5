#pragma once
// Hex dumps of byte buffers and time stamps of the local clock, as the result log shows them.

#include <ctime>
#include <string>

namespace pakrun {

/// Renders nCount bytes as dump lines of sixteen bytes ("%04X ; hex : chars" and CR LF),
/// each line preceded by pszPrefix (may be null). Replaces what strOut held.
void HexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix);
/// The same dump appended to what strOut holds.
void AppendHexDump(const unsigned char* pData, int nCount, std::string& strOut, const char* pszPrefix);

/// "YYYY<sep>MM<sep>DD hh:mm:ss" for the given broken-down time.
std::string FormatTimeStamp(const std::tm& time, char chSeparator);
/// The same for the local time now.
std::string GetTimeStamp(char chSeparator);

} // namespace pakrun
