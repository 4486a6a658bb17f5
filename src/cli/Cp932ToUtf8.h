#pragma once
// A fast CP932 to UTF-8 conversion for long logs (a hex dump of megabytes), giving what
// QStringDecoder("CP932") gives, except that a control character other than TAB, CR and LF
// comes out as U+FFFD: the decoder makes SUB (0x1A) of a pair it cannot map, and the text
// goes to a terminal. What the decoder makes of each byte and byte pair is asked once, as
// it is first met, then the text is converted with table look-ups and no UTF-16 step.

#include <cstddef>
#include <memory>
#include <string>

namespace pakrun::cli {

class CCp932Table;

/// What the console shows for a decoded character: a control character other than TAB,
/// CR and LF becomes U+FFFD.
char16_t ConsoleSafe(char16_t ch);

class CCp932ToUtf8 {
public:
    CCp932ToUtf8();
    ~CCp932ToUtf8();

    /// Appends the UTF-8 of nSize bytes to strOut. A lead byte at the end waits for the
    /// next call, as in a stateful decoder.
    void Convert(const char* pBytes, std::size_t nSize, std::string& strOut);

private:
    std::unique_ptr<CCp932Table> m_pTable;  ///< made at the first conversion
    int m_nPendingLead = -1;
};

} // namespace pakrun::cli
