#pragma once
// A run of a script through the real serial port and the Qt run host against a device on a
// pseudo-terminal.

#include "ExpectedLog.h"
#include "FakeAlerts.h"
#include "PtyDevice.h"
#include "run/RunEngine.h"
#include "script/Script.h"
#include "script/TextLines.h"
#include "serial/DeviceChoice.h"
#include "serial/QtRunHost.h"

#include <QObject>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pakrun::test {

/// Actions that run once each, when a run's progress reaches them.
class CProgressHooks {
public:
    /// Runs fnAction once, when line nLine starts.
    void AtLineStart(int nLine, std::function<void()> fnAction);
    /// Runs fnAction once, when a receive on line nLine has taken at least nBytes.
    void WhenReceived(int nLine, int nBytes, std::function<void()> fnAction);
    /// Runs the first action that is due at this progress of the run, if any.
    void OnProgress(int nLine, int nReceived);

private:
    struct Hook {
        int nLine;
        int nBytes;  ///< -1: when the line starts
        std::function<void()> fnAction;
    };
    std::vector<Hook> m_hooks;
};

/// The Qt run host with the title of a script window, and hooks on the run's progress.
class CTestRunHost : public CQtRunHost, public CProgressHooks {
public:
    std::string GetTitle() const override { return "test.txt"; }
    void OnRunProgress(int nLine, int nReceived) override { OnProgress(nLine, nReceived); }
};

struct CPtyRig {
    /// A run on the pty's device, or on strDevice when it is given.
    CPtyRig(const std::vector<std::string>& header, const std::vector<std::string>& body,
            const std::string& strDevice = {});

    /// The run's checks, then RunBody. A run still going after a generous bound is cancelled
    /// and reported as a failure of the test.
    RunOutcome Run();
    /// Cancels the run from a timer of the event loop, after ms.
    void CancelAfter(int ms);
    int Line(int nBody) const { return BodyLine(m_header, nBody); }

    std::vector<std::string> m_header;
    CPtyDevice m_device;
    CTextLines m_text;
    CFakeAlerts m_alerts;
    CScript m_script;
    std::unique_ptr<ICommPort> m_pPort;
    ICommPort& m_port;
    CTestRunHost m_host;
    std::string m_strPending;
    CRunEngine m_engine;
    QObject m_context;  ///< owns the test's timer connections
};

Bytes ToBytes(const std::string& str);

} // namespace pakrun::test
