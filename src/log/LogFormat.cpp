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

/// Digits, and at least one, at the start of str, which they leave.
bool SkipDigits(std::string_view& str)
{
    std::size_t nDigits = 0;
    while (nDigits < str.size() && str[nDigits] >= '0' && str[nDigits] <= '9')
        ++nDigits;
    str.remove_prefix(nDigits);
    return nDigits > 0;
}

/// "\tfirst N ms, last N ms": the byte times of a timed log's count line.
bool IsByteTimes(std::string_view str)
{
    for (std::string_view part : {kFirstByteHead, std::string_view(), kLastByteHead, std::string_view(), kTimeEnd}) {
        if (part.empty()) {
            if (!SkipDigits(str))
                return false;
        } else if (!StartsWith(str, part)) {
            return false;
        } else {
            str.remove_prefix(part.size());
        }
    }
    return str.empty();
}

/// "N byte(s) received." and, when there is one, " Status:WORD" of the table, and the byte
/// times of a timed log: nothing more.
bool IsCountRest(std::string_view strRest)
{
    if (const std::size_t nTimes = strRest.find('\t'); nTimes != std::string_view::npos) {
        if (!IsByteTimes(strRest.substr(nTimes)))
            return false;
        strRest = strRest.substr(0, nTimes);
    }
    if (StartsWith(strRest, "-"))  // a count is written as the int it is
        strRest.remove_prefix(1);
    if (!SkipDigits(strRest) || !StartsWith(strRest, kCountEnd))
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
