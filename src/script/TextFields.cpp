/*
 * Text helpers for script lines: trimming, the text between two characters, counting and fetching
 * delimited fields up to a stop string, a backward search and marker-based replacement.
 * ReplaceSpans calls FindSpan over and over, moving the search start past each span or skipped
 * marker. It assembles the result in a new string and lets the pump run before each search.
 */
#include "script/TextFields.h"

#include "script/ScriptScan.h"

#include <utility>

namespace pakrun {

namespace {

/// A span of the target to replace, or a position to skip to.
struct SpanFind {
    enum EKind { None, Span, Skip } eKind = None;
    std::size_t nStart = 0;
    std::size_t nEnd = 0;  ///< Span: one past its last byte; Skip: the next search start
};

SpanFind FindSpan(std::string_view target, std::size_t nFrom, std::string_view left,
                  std::string_view right)
{
    SpanFind found;
    if (right.empty()) {
        // With no right marker, each occurrence of left is a span by itself.
        const std::size_t p = target.find(left, nFrom);
        if (p != std::string_view::npos)
            found = {SpanFind::Span, p, p + left.size()};
        return found;
    }
    // Equal markers pair an occurrence with the next one after it: in "x'a'b'" with ' as both
    // markers, the span is "'a'" (1 to 4), and no second pair is found.
    if (left == right) {
        const std::size_t p = target.find(left, nFrom);
        if (p == std::string_view::npos)
            return found;
        const std::size_t q = target.find(right, p + 1);
        if (q != std::string_view::npos)
            found = {SpanFind::Span, p, q + right.size()};
        return found;
    }
    // Otherwise the right marker is found first and paired with the nearest left marker before it,
    // so the innermost open wins: in "((b)" the span starts at index 1.
    const std::size_t q = target.find(right, nFrom);
    if (q == std::string_view::npos)
        return found;
    // A right marker that itself begins with left is taken alone as the span.
    if (target.compare(q, left.size(), left) == 0)
        return {SpanFind::Span, q, q + right.size()};
    // Only the text from the search start on is still open to replacement.
    const int p = FindLast(target.substr(nFrom), left, static_cast<int>(q - nFrom));
    // When no left marker comes before it, the search steps one byte past this right marker and
    // goes on.
    if (p < 0)
        return {SpanFind::Skip, q, q + 1};
    return {SpanFind::Span, nFrom + static_cast<std::size_t>(p), q + right.size()};
}

} // namespace

std::string TrimText(std::string_view text)
{
    std::size_t nBegin = 0;
    std::size_t nEnd = text.size();
    // All-blank text gives an empty string.
    while (nBegin < nEnd && IsWhiteSpace(text[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsWhiteSpace(text[nEnd - 1]))
        --nEnd;
    return std::string(text.substr(nBegin, nEnd - nBegin));
}

std::string ExtractBetween(std::string_view src, char chOpen, char chClose, bool bTrim)
{
    const std::size_t nOpen = src.find(chOpen);
    if (nOpen == std::string_view::npos)
        return {};
    // The close is searched only after the open; when either is missing the result is empty.
    const std::size_t nClose = src.find(chClose, nOpen + 1);
    if (nClose == std::string_view::npos)
        return {};
    const std::string_view inner = src.substr(nOpen + 1, nClose - nOpen - 1);
    return bTrim ? TrimText(inner) : std::string(inner);
}

int CountFields(std::string_view text, char chDelim, const char* pszStop)
{
    const std::string strCopy = TrimText(text);
    if (strCopy.empty())
        return 0;
    const std::string_view copy = strCopy;
    const std::string_view stop = pszStop ? std::string_view(pszStop) : std::string_view();
    // The count is the number of delimiters before the stop string, plus one. A delimiter that is
    // the last non-blank byte opens no field: "1,2," counts 2.
    int nCount = 1;
    char chLast = 0;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (pszStop && copy.compare(i, stop.size(), stop) == 0)
            break;
        const char ch = copy[i];
        if (ch == chDelim)
            ++nCount;
        if (ch != ' ' && ch != '\t')
            chLast = ch;
    }
    if (chLast == chDelim)
        --nCount;
    return nCount;
}

std::string GetField(std::string_view text, int n, char chDelim, const char* pszStop, bool bTrim)
{
    // The stop string cuts the field short, and a field that starts at or after it is empty: for
    // "1,2#c" with stop "#", field 1 is "2" and field 2 is empty.
    const std::size_t nStop = pszStop ? text.find(pszStop) : std::string_view::npos;
    std::size_t nPos = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t nDelim = text.find(chDelim, nPos);
        if (nDelim == std::string_view::npos)
            return {};
        nPos = nDelim + 1;
    }
    if (nStop != std::string_view::npos && nPos >= nStop)
        return {};
    std::size_t nEnd = text.find(chDelim, nPos);
    if (nStop < nEnd)
        nEnd = nStop;
    if (nEnd == std::string_view::npos)
        nEnd = text.size();
    const std::string_view field = text.substr(nPos, nEnd - nPos);
    return bTrim ? TrimText(field) : std::string(field);
}

int FindLast(std::string_view buf, std::string_view str, int nLimit)
{
    const int nLength = static_cast<int>(str.size());
    // Only matches that end at or before nLimit count: FindLast("abab", "ab", 3) gives 0.
    if (nLimit > static_cast<int>(buf.size()))
        nLimit = static_cast<int>(buf.size());
    if (nLimit < nLength)
        return -1;
    for (int p = nLimit - nLength; p >= 0; --p) {
        if (buf.compare(static_cast<std::size_t>(p), str.size(), str) == 0)
            return p;
    }
    return -1;
}

int ReplaceSpans(std::string& strTarget, std::string_view strRepl, std::string_view strLeft,
                 std::string_view strRight, IPump* pPump)
{
    // -1 sets refused input apart from a search that replaced nothing.
    if (strTarget.empty() || strLeft.empty())
        return -1;
    // The search never goes back before its start, so the result is built in strOut while
    // the searches run over the unchanged target: every replacement costs its own length.
    const std::string_view target = strTarget;
    std::string strOut;
    std::size_t nCopied = 0;  // target bytes already moved to strOut or replaced
    std::size_t nFrom = 0;    // the search start, in target
    int nCount = 0;
    for (;;) {
        // Pumping before each search lets the host handle events and Cancel during a long
        // replacement.
        if (pPump)
            pPump->PumpOneMessage();
        const SpanFind found = FindSpan(target, nFrom, strLeft, strRight);
        if (found.eKind == SpanFind::None)
            break;
        // A skip also advances the start, so every pass moves forward and the loop ends.
        nFrom = found.nEnd;
        if (found.eKind == SpanFind::Skip)
            continue;
        strOut.append(target.substr(nCopied, found.nStart - nCopied));
        strOut.append(strRepl);
        nCopied = found.nEnd;
        ++nCount;
    }
    // When nothing was replaced, strTarget is left untouched.
    if (nCount > 0) {
        strOut.append(target.substr(nCopied));
        strTarget = std::move(strOut);
    }
    return nCount;
}

} // namespace pakrun
