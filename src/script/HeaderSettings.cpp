#include "script/HeaderSettings.h"

#include "script/Script.h"

namespace pakrun {

namespace {

/// The text of a script, read only: a failed scan selects nothing.
class CReadOnlyText : public IScriptText {
public:
    explicit CReadOnlyText(const IScriptText& text) : m_text(text) {}
    int GetLineCount() const override { return m_text.GetLineCount(); }
    std::string GetLine(int nLine) const override { return m_text.GetLine(nLine); }
    void SelectLine(int) override {}

private:
    const IScriptText& m_text;
};

} // namespace

std::optional<HeaderSettings> ReadHeaderSettings(const IScriptText& text)
{
    CReadOnlyText readOnly(text);
    CScript script(readOnly);
    if (script.PrepareRun())
        return std::nullopt;
    return HeaderSettings{script.m_lineSettings, script.m_nBodyLine};
}

} // namespace pakrun
