#pragma once
// CP932 to UTF-8 for long texts (the log of a megabyte receive), giving the UTF-8 of what
// FromCp932 gives. What each byte and each byte pair stands for is taken from the text
// library's CCp932CharTable and turned into UTF-8 once, as it is first met; then the text is
// converted with table look-ups and no UTF-16 step.

#include <cstddef>
#include <memory>
#include <string>

namespace pakrun {

class CCp932Utf8Table;

class CCp932ToUtf8 {
public:
    /// pfnShown, when given, replaces each decoded character by the one to write instead
    /// (a console shows no control characters, say).
    explicit CCp932ToUtf8(char16_t (*pfnShown)(char16_t) = nullptr);
    ~CCp932ToUtf8();

    /// Appends the UTF-8 of nSize bytes to strOut. A lead byte at the end waits for the
    /// next call, as in a stateful decoder.
    void Convert(const char* pBytes, std::size_t nSize, std::string& strOut);

private:
    char16_t (*m_pfnShown)(char16_t);
    std::unique_ptr<CCp932Utf8Table> m_pTable;  ///< made at the first conversion
    int m_nPendingLead = -1;
};

} // namespace pakrun
