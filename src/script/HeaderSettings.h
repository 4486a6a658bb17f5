#pragma once
// The line settings a script's run would open its port with, read without a run: for the
// status bar, which shows them while the script is edited.

#include "script/LineSettings.h"
#include "script/ScriptText.h"

#include <optional>

namespace pakrun {

struct HeaderSettings {
    LineSettings settings;
    int nBodyLine = 0;  ///< the first line after >START: edits from there on leave the settings
};

/// Scans the header of text as the Run command does, but shows no box and selects nothing;
/// nothing when a run would refuse the header (no signature, a bad line, no >START, settings
/// no port can open).
std::optional<HeaderSettings> ReadHeaderSettings(const IScriptText& text);

} // namespace pakrun
