#include "script/TextLines.h"

#include <climits>

namespace pakrun {

namespace {

bool IsBreak(char ch)
{
    return ch == '\r' || ch == '\n';
}

} // namespace

CTextLines::CTextLines(std::string strText) : m_strText(std::move(strText))
{
    // Like the editor: every line break ends a line and the text after the last break is
    // one more line (possibly empty). Breaks are reported as CR LF whatever the file held.
    std::size_t nStart = 0;
    m_marks.push_back(0);
    m_nLines = 1;
    while (nStart < m_strText.size() && m_nLines < INT_MAX) {
        const std::size_t nNext = NextLineStart(nStart);
        if (nNext == m_strText.size() && !IsBreak(m_strText.back()))
            break;
        if (m_nLines % kLinesPerMark == 0)
            m_marks.push_back(nNext);
        ++m_nLines;
        nStart = nNext;
    }
    m_marks.shrink_to_fit();
}

std::size_t CTextLines::NextLineStart(std::size_t nOffset) const
{
    const std::size_t nSize = m_strText.size();
    const char* const p = m_strText.data();
    while (nOffset < nSize && !IsBreak(p[nOffset]))
        ++nOffset;
    if (nOffset == nSize)
        return nSize;
    if (p[nOffset] == '\r' && nOffset + 1 < nSize && p[nOffset + 1] == '\n')
        ++nOffset;
    return nOffset + 1;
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
        nStart = NextLineStart(nStart);
    m_nLastLine = nLine;
    m_nLastStart = nStart;
    return nStart;
}

std::string CTextLines::GetLine(int nLine) const
{
    if (nLine < 0 || nLine >= m_nLines)
        return {};
    const std::size_t nStart = LineStart(nLine);
    std::size_t nEnd = nStart;
    while (nEnd < m_strText.size() && !IsBreak(m_strText[nEnd]))
        ++nEnd;
    std::string strLine(m_strText, nStart, nEnd - nStart);
    if (nEnd < m_strText.size())
        strLine += "\r\n";
    return strLine;
}

void CTextLines::SelectLine(int nLine)
{
    m_nSelected = nLine;
}

} // namespace pakrun
