/*
 * Provides one-shot hooks on a run's progress and a rig that runs a script through a real device
 * port on the pty, or on a given device path. The host forwards each progress report to
 * OnProgress, which fires and removes at most one due hook per call. Run checks the script first,
 * then runs the body under a single-shot watchdog timer that cancels a run that outlasts its
 * bound.
 */
#include "PtyRunRig.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace pakrun::test {

namespace {
/// Far beyond any run of these tests; reaching it means the run hangs.
constexpr int kWatchdogMs = 30000;
} // namespace

void CProgressHooks::OnProgress(int nLine, int nReceived)
{
    for (auto it = m_hooks.begin(); it != m_hooks.end(); ++it) {
        // A negative nBytes matches only the line-start report (nReceived == -1); otherwise the
        // hook fires once the receive reaches its count, e.g. WhenReceived(line, 3) fires at 3 or
        // more bytes.
        const bool bDue = it->nLine == nLine && (it->nBytes < 0 ? nReceived == -1 : nReceived >= it->nBytes);
        if (!bDue)
            continue;
        // The action is moved out before the erase invalidates the hook, and the return keeps the
        // loop off the invalidated iterator; two hooks due at once fire on successive reports.
        const auto fnAction = std::move(it->fnAction);
        m_hooks.erase(it);
        fnAction();
        return;
    }
}

void CProgressHooks::AtLineStart(int nLine, std::function<void()> fnAction)
{
    m_hooks.push_back({nLine, -1, std::move(fnAction)});
}

void CProgressHooks::WhenReceived(int nLine, int nBytes, std::function<void()> fnAction)
{
    m_hooks.push_back({nLine, nBytes, std::move(fnAction)});
}

// Members are built in declaration order, so m_device exists before its SlavePath is read and the
// engine is built last, over the others.
CPtyRig::CPtyRig(const std::vector<std::string>& header, const std::vector<std::string>& body,
                 const std::string& strDevice)
    : m_header(header), m_text(MakeScript(header, body)), m_script(m_text),
      m_pPort(MakeDevicePort(strDevice.empty() ? m_device.SlavePath() : strDevice)),
      m_port(*m_pPort),
      m_engine(m_script, m_port, m_host, m_alerts, m_strPending)
{
}

RunOutcome CPtyRig::Run()
{
    if (m_script.PrepareRun()) {
        ADD_FAILURE() << "the script's checks failed";
        return {};
    }
    bool bHung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Flags the hang and cancels the engine, so RunBody returns instead of blocking the test.
    QObject::connect(&watchdog, &QTimer::timeout, &m_context, [this, &bHung] {
        bHung = true;
        m_engine.OnCommCancel();
    });
    watchdog.start(kWatchdogMs);
    const RunOutcome outcome = m_engine.RunBody();
    EXPECT_FALSE(bHung) << "the run was still going after " << kWatchdogMs << " ms";
    return outcome;
}

void CPtyRig::CancelAfter(int ms)
{
    // Even with 0 ms the cancel runs later from the event loop, while the engine is waiting, not
    // during this call.
    QTimer::singleShot(ms, &m_context, [this] { m_engine.OnCommCancel(); });
}

Bytes ToBytes(const std::string& str)
{
    return Bytes(str.begin(), str.end());
}

} // namespace pakrun::test
