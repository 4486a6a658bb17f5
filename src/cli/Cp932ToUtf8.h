#pragma once
// A fast CP932 to UTF-8 conversion for long logs (a hex dump of megabytes), giving exactly
// what QStringDecoder("CP932") gives: its table of every byte and byte pair is taken from
// that decoder once, then the text is converted with table look-ups and no UTF-16 step.

#include <cstddef>
#include <string>

namespace pakrun::cli {

class CCp932ToUtf8 {
public:
    /// Appends the UTF-8 of nSize bytes to strOut. A lead byte at the end waits for the
    /// next call, as in a stateful decoder.
    void Convert(const char* pBytes, std::size_t nSize, std::string& strOut);

private:
    int m_nPendingLead = -1;
};

} // namespace pakrun::cli
