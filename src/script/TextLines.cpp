#include "script/TextLines.h"

namespace pakrun {

CTextLines::CTextLines(const std::string& strText)
{
    // Like the editor: every line break ends a line and the text after the last break is
    // one more line (possibly empty). Breaks are reported as CR LF whatever the file held.
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        const char ch = strText[i];
        if (ch != '\r' && ch != '\n')
            continue;
        m_lines.push_back(strText.substr(nStart, i - nStart) + "\r\n");
        if (ch == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
            ++i;
        nStart = i + 1;
    }
    m_lines.push_back(strText.substr(nStart));
}

int CTextLines::GetLineCount() const
{
    return static_cast<int>(m_lines.size());
}

std::string CTextLines::GetLine(int nLine) const
{
    if (nLine < 0 || nLine >= GetLineCount())
        return {};
    return m_lines[static_cast<std::size_t>(nLine)];
}

void CTextLines::SelectLine(int nLine)
{
    m_nSelected = nLine;
}

} // namespace pakrun
