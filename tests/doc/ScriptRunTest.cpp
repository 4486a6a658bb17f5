// The run object of the desktop program, driven with no view, dialog or main frame: a
// CScriptRun on a pty device, watched through its signals and the program's run lock.

#include "PtyRunRig.h"
#include "doc/ScriptRun.h"
#include "serial/PortMap.h"
#include "shell/RunLock.h"
#include "text/Cp932Codec.h"

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace pakrun::test {
namespace {

using namespace std::chrono_literals;

constexpr int kPort = 3;
const std::string kRequest = "\x02" "AB\x03";
const std::vector<std::string> kHeader = {"$[0] 02H,\"AB\",03H", "$[1] 06H"};
/// Far beyond any run of these tests; reaching it means the run hangs.
constexpr int kWatchdogMs = 30000;

/// A script text the test may edit while it runs, as a user may edit the editor's.
class CEditableText : public IScriptText {
public:
    explicit CEditableText(const std::vector<std::string>& body)
    {
        m_lines.push_back("#Pakrun");
        m_lines.insert(m_lines.end(), kHeader.begin(), kHeader.end());
        m_lines.push_back(">START");
        m_lines.insert(m_lines.end(), body.begin(), body.end());
    }
    int GetLineCount() const override { return static_cast<int>(m_lines.size()); }
    std::string GetLine(int nLine) const override
    {
        if (nLine < 0 || nLine >= GetLineCount())
            return {};
        return m_lines[nLine] + (nLine + 1 < GetLineCount() ? "\r\n" : "");
    }
    void SelectLine(int nLine) override { (void)nLine; }

    std::vector<std::string> m_lines;
};

/// A run of body lines through a CScriptRun on port kPort, which the port map points at the
/// pty device (or at strDevice). Records what the run tells, in order.
class CRunRig {
public:
    explicit CRunRig(const std::vector<std::string>& body, const std::string& strDevice = {})
        : m_text(body), m_script(m_text, m_alerts)
    {
        CPortMap().SetDevice(kPort, strDevice.empty() ? m_device.SlavePath() : strDevice);
    }
    ~CRunRig() { CPortMap().ResetDevice(kPort); }

    /// Calls fnAction once, from the run's progress, when body line nBody has started
    /// (nReceived -1) or its wait has taken at least nReceived bytes.
    void When(int nBody, int nReceived, std::function<void()> fnAction)
    {
        if (nReceived < 0)
            m_hooks.AtLineStart(BodyLine(kHeader, nBody), std::move(fnAction));
        else
            m_hooks.WhenReceived(BodyLine(kHeader, nBody), nReceived, std::move(fnAction));
    }
    /// Presses Cancel as the dialog does: from the event loop, inside the run's waiting.
    void CancelSoon()
    {
        QTimer::singleShot(0, &m_context, [this] { m_pRun->Cancel(); });
    }

    /// The checks of the Run command, then Execute; the run object stays for a look after.
    RunOutcome Run()
    {
        EXPECT_TRUE(m_script.CheckBeforeRun());
        m_pRun = std::make_unique<CScriptRun>(m_script, m_alerts, "test.txt");
        Watch(*m_pRun);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &m_context, [this] {
            ADD_FAILURE() << "the run was still going after " << kWatchdogMs << " ms";
            m_pRun->Cancel();
        });
        watchdog.start(kWatchdogMs);
        return m_pRun->Execute(kPort);
    }

    /// Runs the event loop until the run has let its lock go (bounded); true when it has.
    bool WaitForRelease()
    {
        QEventLoop loop;
        QObject::connect(m_pRun.get(), &CScriptRun::Released, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWatchdogMs, &loop, &QEventLoop::quit);
        if (m_pRun->IsActive())
            loop.exec();
        return !m_pRun->IsActive() && !CRunLock::IsRunning();
    }

    CPtyDevice m_device;
    CEditableText m_text;
    CRecordingAlerts m_alerts;
    CScript m_script;
    std::unique_ptr<CScriptRun> m_pRun;
    std::vector<std::string> m_events;  ///< Ended, Released, LogReady, each with the lock's state
    std::vector<std::string> m_logs;    ///< the logs handed over
    QStringList m_followed;             ///< the batches of LogWritten, in order

private:
    static std::string LockState() { return CRunLock::IsRunning() ? " (locked)" : " (free)"; }

    void Watch(CScriptRun& run)
    {
        QObject::connect(&run, &CScriptRun::Progress, &m_context,
                         [this](int nLine, int nReceived) { m_hooks.OnProgress(nLine, nReceived); });
        QObject::connect(&run, &CScriptRun::LogWritten, &m_context,
                         [this](const QString& strLines) { m_followed << strLines; });
        QObject::connect(&run, &CScriptRun::Ended, &m_context,
                         [this](const RunOutcome&) { m_events.push_back("Ended" + LockState()); });
        QObject::connect(&run, &CScriptRun::Released, &m_context,
                         [this] { m_events.push_back("Released" + LockState()); });
        QObject::connect(&run, &CScriptRun::LogReady, &m_context, [this](const QByteArray& baLog) {
            m_events.push_back("LogReady" + LockState());
            m_logs.push_back(baLog.toStdString());
        });
    }

    CProgressHooks m_hooks;
    QObject m_context;  ///< owns the test's connections and timers
};

using Events = std::vector<std::string>;

// A run to its >END: Ended while the lock is held (a failure could be told with the dialog
// up), then the lock goes, then the log is handed over for a window of its own.
TEST(ScriptRun, FinishedRunEndsThenReleasesThenHandsOverItsLog)
{
    CRunRig rig({">SEND[0]", ">RECEIVE[1]", ">END"});
    rig.m_device.Answer(kRequest, "\x06");
    rig.When(0, -1, [&rig] { EXPECT_TRUE(CRunLock::IsRunning()); });

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.m_events, (Events{"Ended (locked)", "Released (free)", "LogReady (free)"}));
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]),
              CExpectedLog().Send(0, ToBytes(kRequest)).ReceivePacket(1).Result(ToBytes("\x06"), true).End().Text());
    EXPECT_FALSE(rig.m_pRun->IsActive());
    EXPECT_EQ(rig.m_device.ReadAvailable(), kRequest);
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

// Cancel during a >WAIT: the lock goes at once (and the dialog with it), the pause ends, and
// the log so far is handed over with the wait cancelled.
TEST(ScriptRun, CancelDuringWaitEndsCancelledWithTheLog)
{
    CRunRig rig({">WAIT 600000", ">END"});
    rig.When(0, -1, [&rig] { rig.CancelSoon(); });

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::Cancelled);
    EXPECT_EQ(rig.m_events, (Events{"Released (free)", "Ended (free)", "LogReady (free)"}));
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]), CExpectedLog().Wait(600000).Drain({}, EReceiveStatus::Canceled).Text());
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

// A port that will not open names its device and the cause; the lock stays while the
// failure is told and goes at the next pass of the event loop; there is no log to show.
TEST(ScriptRun, FailedOpenNamesTheDeviceAndReleasesTheLockLater)
{
    const std::string strDevice = "/nonexistent/ttyPAKRUN";
    CRunRig rig({">SEND[0]", ">END"}, strDevice);

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, ERunEnd::OpenFailed);
    EXPECT_EQ(outcome.strDevice, strDevice);
    EXPECT_FALSE(outcome.strCause.empty());
    EXPECT_EQ(rig.m_events, (Events{"Ended (locked)"}));
    EXPECT_TRUE(rig.m_pRun->IsActive());
    ASSERT_TRUE(rig.WaitForRelease());
    EXPECT_EQ(rig.m_events, (Events{"Ended (locked)", "Released (free)"}));
    EXPECT_TRUE(rig.m_logs.empty());
}

// An exception that leaves the engine (here from the alerts, as a box that cannot be made
// might throw) still lets the lock go, and reaches the caller, whose command boundary shows it.
TEST(ScriptRun, ExceptionOutOfTheEngineReleasesTheLock)
{
    class CThrowingAlerts : public IAlerts {
    public:
        void ShowAlert(const std::string&, EAlertIcon) override { throw std::runtime_error("no box"); }
    };
    CRunRig rig({">SEND[0]", ">WAIT 10", ">END"});
    CThrowingAlerts alerts;
    CScript script(rig.m_text, alerts);
    ASSERT_TRUE(script.CheckBeforeRun());
    CScriptRun run(script, alerts, "test.txt");
    bool bReleased = false;
    QObject context;
    QObject::connect(&run, &CScriptRun::Released, &context, [&bReleased] { bReleased = !CRunLock::IsRunning(); });
    // The line after the send is edited into an error while the run goes on.
    QObject::connect(&run, &CScriptRun::Progress, &context, [&rig](int nLine, int) {
        if (nLine == BodyLine(kHeader, 0))
            rig.m_text.m_lines[BodyLine(kHeader, 1)] = "hello";
    });

    EXPECT_THROW(run.Execute(kPort), std::runtime_error);

    EXPECT_TRUE(bReleased);
    EXPECT_FALSE(run.IsActive());
    EXPECT_FALSE(CRunLock::IsRunning());
}

// Every way a run can end lets the lock go exactly once, and hands over a log exactly when
// the outcome is one whose log is shown.
struct WayOut {
    const char* pszName;
    std::vector<std::string> body;
    void (*fnArrange)(CRunRig& rig);
    ERunEnd eEnd;
    std::string strDevice;
};

void PrintTo(const WayOut& wayOut, std::ostream* pOut) { *pOut << wayOut.pszName; }

class ScriptRunWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(ScriptRunWayOut, ReleasesTheLockOnce)
{
    const WayOut& wayOut = GetParam();
    CRunRig rig(wayOut.body, wayOut.strDevice);
    wayOut.fnArrange(rig);

    const RunOutcome outcome = rig.Run();

    EXPECT_EQ(outcome.eEnd, wayOut.eEnd);
    ASSERT_TRUE(rig.WaitForRelease());
    EXPECT_EQ(std::count(rig.m_events.begin(), rig.m_events.end(), "Released (free)"), 1);
    EXPECT_EQ(std::count(rig.m_events.begin(), rig.m_events.end(), "Ended (locked)")
                  + std::count(rig.m_events.begin(), rig.m_events.end(), "Ended (free)"),
              1);
    EXPECT_EQ(rig.m_logs.size(), outcome.ShowLog() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Run, ScriptRunWayOut,
    ::testing::Values(
        WayOut{"Finished", {">SEND[0]", ">END"}, [](CRunRig&) {}, ERunEnd::Finished, {}},
        WayOut{"LinesRunOut", {">SEND[0]"}, [](CRunRig&) {}, ERunEnd::Finished, {}},
        WayOut{"CancelledDuringReceive", {">RECEIVE[1]", ">END"},
               [](CRunRig& rig) { rig.When(0, -1, [&rig] { rig.CancelSoon(); }); }, ERunEnd::Cancelled, {}},
        WayOut{"CancelledDuringWait", {">WAIT 600000", ">END"},
               [](CRunRig& rig) { rig.When(0, -1, [&rig] { rig.CancelSoon(); }); }, ERunEnd::Cancelled, {}},
        WayOut{"LineEditedIntoAnError", {">SEND[0]", ">WAIT 10", ">END"},
               [](CRunRig& rig) {
                   rig.When(0, -1, [&rig] { rig.m_text.m_lines[BodyLine(kHeader, 1)] = "hello"; });
               },
               ERunEnd::ScriptError, {}},
        WayOut{"ReceiveTimedOut", {"$Timeout 100", ">RECEIVE[1]", ">END"}, [](CRunRig&) {}, ERunEnd::TimedOut, {}},
        WayOut{"DeviceHungUp", {">SEND[0]", ">RECEIVE 10", ">END"},
               [](CRunRig& rig) {
                   rig.m_device.Answer(kRequest, "12");
                   rig.When(1, 2, [&rig] { rig.m_device.HangUp(); });
               },
               ERunEnd::PortFailed, {}},
        WayOut{"OpenFailed", {">SEND[0]", ">END"}, [](CRunRig&) {}, ERunEnd::OpenFailed, "/nonexistent/ttyPAKRUN"}),
    [](const auto& info) { return std::string(info.param.pszName); });

// While a run goes on, its log is handed out as it is written, in whole lines, each once
// and in order: what was followed is the start of the log that is handed over at the end.
TEST(ScriptRun, LogWrittenFollowsTheLogLineByLine)
{
    CRunRig rig({">SEND[0]", ">WAIT 1000", ">END"});
    EXPECT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    const QString strLog = FromCp932(QByteArray::fromStdString(rig.m_logs[0])).remove(QLatin1Char('\r'));
    const QString strFollowed = rig.m_followed.join(QLatin1Char('\n')) + QLatin1Char('\n');
    EXPECT_GE(rig.m_followed.size(), 1);
    EXPECT_TRUE(strLog.startsWith(strFollowed)) << strFollowed.toStdString();
    // The wait's line was written before the run waited, so the follower had it in time.
    EXPECT_TRUE(strFollowed.contains(QStringLiteral("\n>WAIT  1000\n"))) << strFollowed.toStdString();
}

} // namespace
} // namespace pakrun::test
