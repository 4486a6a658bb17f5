#pragma once
// The run host of a script view: the Qt pump and wait timer, the title of the script's
// window for the log header, and progress for the communicating dialog.

#include "serial/QtRunHost.h"

namespace pakrun {

class CPakrunView;

class CViewRunHost : public CQtRunHost {
public:
    explicit CViewRunHost(CPakrunView& view) : m_view(view) {}

    /// The title of the script's window, in CP932.
    std::string GetTitle() const override;
    void OnRunProgress(int nLine, int nReceived) override;

private:
    CPakrunView& m_view;
};

} // namespace pakrun
