#pragma once
// A script text that a test changes between runs or while one goes on, as a user changes
// the editor's.

#include "script/ScriptText.h"
#include "script/TextLines.h"

#include <functional>
#include <string>
#include <vector>

namespace pakrun::test {

class CEditableText : public IScriptText {
public:
    explicit CEditableText(const std::string& strText) { SetText(strText); }

    /// Replaces the whole text; its lines keep their breaks as the text has them.
    void SetText(const std::string& strText)
    {
        const CTextLines text(strText);
        m_lines.clear();
        for (int nLine = 0; nLine < text.GetLineCount(); ++nLine)
            m_lines.push_back(text.GetLine(nLine));
    }
    /// Line nLine becomes strText; its break stays.
    void SetLine(int nLine, const std::string& strText)
    {
        std::string& strLine = m_lines.at(static_cast<std::size_t>(nLine));
        const std::size_t nBreak = strLine.find_first_of("\r\n");
        strLine = strText + (nBreak == std::string::npos ? std::string() : strLine.substr(nBreak));
    }
    /// Adds strText as a new last line.
    void AppendLine(const std::string& strText)
    {
        if (!m_lines.empty())
            m_lines.back() += "\r\n";
        m_lines.push_back(strText);
    }

    int GetLineCount() const override
    {
        if (m_fnOnRead)
            m_fnOnRead();
        return static_cast<int>(m_lines.size());
    }
    std::string GetLine(int nLine) const override
    {
        if (m_fnOnRead)
            m_fnOnRead();
        return nLine >= 0 && nLine < GetLineCount() ? m_lines[static_cast<std::size_t>(nLine)] : std::string();
    }
    void SelectLine(int nLine) override { m_selected.push_back(nLine); }

    std::vector<std::string> m_lines;  ///< each with its line break, as GetLine gives it
    std::vector<int> m_selected;       ///< every line selected, in order
    std::function<void()> m_fnOnRead;  ///< called at every read (a check of the reading thread)
};

} // namespace pakrun::test
