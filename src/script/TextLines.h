#pragma once
// A script text held in memory: the lines of a CP932 byte buffer, split at CR LF, LF or CR.
// Used by the headless runner and by tests; remembers the last selected line.

#include "script/ScriptText.h"

#include <string>
#include <vector>

namespace pakrun {

class CTextLines : public IScriptText {
public:
    explicit CTextLines(const std::string& strText);

    int GetLineCount() const override;
    std::string GetLine(int nLine) const override;
    void SelectLine(int nLine) override;

    /// The line selected last, or -1 when none was.
    int SelectedLine() const { return m_nSelected; }

private:
    std::vector<std::string> m_lines;  ///< each with its line break
    int m_nSelected = -1;
};

} // namespace pakrun
