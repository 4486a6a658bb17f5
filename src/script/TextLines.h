#pragma once
// A script text held in memory: the lines of a CP932 byte buffer, split at CR LF, LF or CR.
// Used by the headless runner, by the document for the bytes of its file, and by tests;
// remembers the last selected line. FindLineEnd is the one rule of where a line ends.
//
// The text is kept once, as it came, with the start of every kLinesPerMark-th line noted:
// a text of many short lines takes little more than its own size. Lines are found from the
// nearest mark, or from the line asked for last, so reading them in order costs one pass.

#include "script/ScriptText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pakrun {

/// Where the line that starts at nStart of p[0..nSize) ends: nEnd at its line break (CR LF,
/// LF or CR) or at the end of the text, nNext where the next line starts (nNext - nEnd is
/// the break's length: 2, 1, or 0 at the end of the text). No break stands inside a
/// double-byte character, whose second byte is 0x40 or more.
struct LineEnd {
    std::size_t nEnd;
    std::size_t nNext;
};
LineEnd FindLineEnd(const char* p, std::size_t nSize, std::size_t nStart);

class CTextLines : public IScriptText {
public:
    explicit CTextLines(std::string strText);

    int GetLineCount() const override { return m_nLines; }
    std::string GetLine(int nLine) const override;
    void SelectLine(int nLine) override;

    /// The bytes of line nLine as the text holds them, without the line break; empty for a
    /// line that does not exist. Valid while the text lives.
    std::string_view LineBytes(int nLine) const;

    /// The line selected last, or -1 when none was.
    int SelectedLine() const { return m_nSelected; }

private:
    static constexpr int kLinesPerMark = 64;

    LineEnd EndOfLine(std::size_t nStart) const;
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
