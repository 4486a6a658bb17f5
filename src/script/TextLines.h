#pragma once
// A script text held in memory: the lines of a CP932 byte buffer, split at CR LF, LF or CR.
// Used by the headless runner and by tests; remembers the last selected line.
//
// The text is kept once, as it came, with the start of every kLinesPerMark-th line noted:
// a text of many short lines takes little more than its own size. Lines are found from the
// nearest mark, or from the line asked for last, so reading them in order costs one pass.

#include "script/ScriptText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pakrun {

class CTextLines : public IScriptText {
public:
    explicit CTextLines(std::string strText);

    int GetLineCount() const override { return m_nLines; }
    std::string GetLine(int nLine) const override;
    void SelectLine(int nLine) override;

    /// The line selected last, or -1 when none was.
    int SelectedLine() const { return m_nSelected; }

private:
    static constexpr int kLinesPerMark = 64;

    /// The offset just past the line break of the line that starts at nOffset.
    std::size_t NextLineStart(std::size_t nOffset) const;
    /// Where line nLine starts.
    std::size_t LineStart(int nLine) const;

    std::string m_strText;
    std::vector<std::size_t> m_marks;  ///< the start of lines 0, kLinesPerMark, 2 * kLinesPerMark, ...
    int m_nLines = 0;
    mutable int m_nLastLine = 0;          ///< the line found last ...
    mutable std::size_t m_nLastStart = 0; ///< ... and where it starts
    int m_nSelected = -1;
};

} // namespace pakrun
