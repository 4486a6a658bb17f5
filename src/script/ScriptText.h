#pragma once
// The seams through which the script language reaches its surroundings:
// the editor text, the message boxes and the message pump.

#include "script/Messages.h"

#include <string>

namespace pakrun {

/// The text of a script as the editor holds it, one line at a time, in CP932 bytes.
class IScriptText {
public:
    virtual ~IScriptText() = default;
    virtual int GetLineCount() const = 0;
    /// The bytes of line nLine followed by the line break that ends it ("\r" or "\r\n");
    /// the last line may have none. An index outside the text gives an empty string.
    virtual std::string GetLine(int nLine) const = 0;
    /// Selects the characters of line nLine, without its line break.
    virtual void SelectLine(int nLine) = 0;
};

enum class EAlertIcon { Warning, Error };

/// Modal message boxes with the caption "エラー". A text comes as its template and arguments,
/// for the host to translate and fill.
class IAlerts {
public:
    virtual ~IAlerts() = default;
    virtual void ShowAlert(const msg::Message& text, EAlertIcon icon) = 0;
};

/// Lets the surroundings run once (events, timers, Cancel), then returns.
/// Implementations block until something happens, with a short upper bound.
class IPump {
public:
    virtual ~IPump() = default;
    virtual void PumpOneMessage() = 0;
};

} // namespace pakrun
