/*
 * Splits a byte text into lines once, in the constructor, counting them and noting where every
 * 64th line starts. Any line is then found by walking forward from the nearest noted start, or
 * from the line found last when that is nearer. FindLineEnd is the one scan shared by both: it
 * stops at the first CR or LF and takes a CR directly followed by LF as a single break. GetLine
 * returns a copy with CR LF added when a break followed the line; LineBytes returns a view without
 * the break.
 */
#include "script/TextLines.h"

#include <climits>

namespace pakrun {

LineEnd FindLineEnd(const char* p, std::size_t nSize, std::size_t nStart)
{
    std::size_t nEnd = nStart;
    while (nEnd < nSize && p[nEnd] != '\r' && p[nEnd] != '\n')
        ++nEnd;
    if (nEnd == nSize)
        return {nEnd, nEnd};
    // A CR as the last byte is a one-byte break: "a\r\nb" gives nEnd 1 and nNext 3, "a\r" gives 1
    // and 2.
    const bool bCrLf = p[nEnd] == '\r' && nEnd + 1 < nSize && p[nEnd + 1] == '\n';
    return {nEnd, nEnd + (bCrLf ? 2 : 1)};
}

CTextLines::CTextLines(std::string strText) : m_strText(std::move(strText))
{
    // Like the editor: every line break ends a line and the text after the last break is
    // one more line (possibly empty). Breaks are reported as CR LF whatever the file held.
    std::size_t nStart = 0;
    m_marks.push_back(0);
    m_nLines = 1;
    while (nStart < m_strText.size() && m_nLines < INT_MAX) {
        const LineEnd end = EndOfLine(nStart);
        // No break means this is the last line. "a\n" still counts 2 lines, because the loop stops
        // with nStart equal to the size.
        if (end.nNext == end.nEnd)
            break;
        if (m_nLines % kLinesPerMark == 0)
            m_marks.push_back(end.nNext);
        ++m_nLines;
        nStart = end.nNext;
    }
    m_marks.shrink_to_fit();
}

LineEnd CTextLines::EndOfLine(std::size_t nStart) const
{
    return FindLineEnd(m_strText.data(), m_strText.size(), nStart);
}

std::size_t CTextLines::LineStart(int nLine) const
{
    int nFrom = nLine - nLine % kLinesPerMark;
    std::size_t nStart = m_marks[static_cast<std::size_t>(nLine / kLinesPerMark)];
    if (m_nLastLine <= nLine && m_nLastLine > nFrom) {
        nFrom = m_nLastLine;
        nStart = m_nLastStart;
    }
    for (; nFrom < nLine; ++nFrom)
        nStart = EndOfLine(nStart).nNext;
    m_nLastLine = nLine;
    m_nLastStart = nStart;
    return nStart;
}

std::string CTextLines::GetLine(int nLine) const
{
    if (nLine < 0 || nLine >= m_nLines)
        return {};
    const std::size_t nStart = LineStart(nLine);
    const LineEnd end = EndOfLine(nStart);
    std::string strLine(m_strText, nStart, end.nEnd - nStart);
    if (end.nNext > end.nEnd)
        strLine += "\r\n";
    return strLine;
}

std::string_view CTextLines::LineBytes(int nLine) const
{
    if (nLine < 0 || nLine >= m_nLines)
        return {};
    const std::size_t nStart = LineStart(nLine);
    return std::string_view(m_strText).substr(nStart, EndOfLine(nStart).nEnd - nStart);
}

void CTextLines::SelectLine(int nLine)
{
    m_nSelected = nLine;
}

} // namespace pakrun
