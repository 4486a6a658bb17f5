/*
 * Implements the keyword tests that Keywords.h declares. StartsWithKeyword compares a prefix while
 * folding case, and StartsWithWord adds a word-boundary check on top of it. The table lookups walk
 * kBodyKeywords or kExtensionKeywords in order and return the first entry that matches. Callers
 * pass a line whose leading white space has already been skipped, and SkipLeadingWhiteSpace
 * measures that white space.
 */
#include "script/Keywords.h"

#include "script/ScriptScan.h"

namespace pakrun {

bool IsWordChar(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || IsDigit(ch) || ch == '_';
}

std::size_t SkipLeadingWhiteSpace(std::string_view strLine)
{
    std::size_t nSpace = 0;
    while (nSpace < strLine.size() && IsWhiteSpace(strLine[nSpace]))
        ++nSpace;
    return nSpace;
}

bool StartsWithKeyword(std::string_view strText, std::string_view keyword)
{
    if (strText.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (FoldCase(strText[i]) != FoldCase(keyword[i]))
            return false;
    }
    return true;
}

bool StartsWithWord(std::string_view strText, std::string_view keyword)
{
    // The keyword counts only when the text ends right after it or the next character is not a
    // word character. ">REPEAT" and ">REPEAT 3" pass, but ">REPEATX" fails.
    return StartsWithKeyword(strText, keyword)
           && (strText.size() == keyword.size() || !IsWordChar(strText[keyword.size()]));
}

bool IsTimeoutLine(std::string_view strLine)
{
    return StartsWithWord(strLine, kTimeoutKeyword);
}

bool HasSignature(std::string_view strLine0)
{
    return StartsWithKeyword(strLine0, kSignatureKeyword);
}

const BodyKeyword* FindBodyKeyword(std::string_view strLine)
{
    for (const BodyKeyword& keyword : kBodyKeywords) {
        // This is a bare prefix test, so ">SENDX" still matches >SEND, and the first matching
        // table entry wins.
        if (StartsWithKeyword(strLine, keyword.name))
            return &keyword;
    }
    return nullptr;
}

const BodyKeyword* FindExtensionKeyword(std::string_view strLine)
{
    for (const BodyKeyword& keyword : kExtensionKeywords) {
        if (StartsWithWord(strLine, keyword.name))
            return &keyword;
    }
    return nullptr;
}

} // namespace pakrun
