#include "log/LogFormat.h"

namespace pakrun {

const char* StatusText(EReceiveStatus eStatus)
{
    for (const logformat::StatusWord& word : logformat::kStatusWords)
        if (word.eStatus == eStatus)
            return word.pszWord;
    return "CANCELED";
}

namespace logformat {

namespace {

bool StartsWith(std::string_view str, std::string_view strStart)
{
    return str.substr(0, strStart.size()) == strStart;
}

/// "N byte(s) received." and, when there is one, " Status:WORD" of the table: nothing more.
bool IsCountRest(std::string_view strRest)
{
    std::size_t nDigits = StartsWith(strRest, "-") ? 1 : 0;  // a count is written as the int it is
    const std::size_t nSign = nDigits;
    while (nDigits < strRest.size() && strRest[nDigits] >= '0' && strRest[nDigits] <= '9')
        ++nDigits;
    strRest.remove_prefix(nDigits);
    if (nDigits == nSign || !StartsWith(strRest, kCountEnd))
        return false;
    strRest.remove_prefix(kCountEnd.size());
    if (strRest.empty())
        return true;
    if (!StartsWith(strRest, kStatusHead))
        return false;
    strRest.remove_prefix(kStatusHead.size());
    for (const StatusWord& word : kStatusWords)
        if (strRest == word.pszWord)
            return true;
    return false;
}

} // namespace

std::optional<EEntry> EntryOf(std::string_view strLine)
{
    for (const EntryHead& head : kEntryHeads) {
        if (!StartsWith(strLine, head.strHead))
            continue;
        if (head.eEntry == EEntry::Received && !IsCountRest(strLine.substr(head.strHead.size())))
            return std::nullopt;
        return head.eEntry;
    }
    return std::nullopt;
}

} // namespace logformat
} // namespace pakrun
