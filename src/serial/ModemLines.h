#pragma once
// Which modem lines a port raises when it opens. Both by default; a board that resets when
// DTR rises is opened with DTR low.

namespace pakrun {

struct ModemLines {
    bool bRaiseDtr = true;
    bool bRaiseRts = true;
};

} // namespace pakrun
