// The run session, driven with no view, dialog or main frame: a CRunSession on a pty device,
// its script text and boxes reached through a relay as a window's are, watched through its
// signals from the test's thread while the run goes on a thread of its own.

#include "EditableText.h"
#include "PtyRunRig.h"
#include "session/RunSession.h"
#include "session/ScriptRelay.h"
#include "text/Cp932Codec.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pakrun::test {
namespace {

using namespace std::chrono_literals;

const std::string kRequest = "\x02" "AB\x03";
const std::string kOther = "\x06";
const std::vector<std::string> kHeader = {"$[0] 02H,\"AB\",03H", "$[1] 06H"};
/// Far beyond any run of these tests; reaching it means the run hangs.
constexpr int kWatchdogMs = 30000;
/// How long a cancelled run may take to end: far below the waits it cuts short.
constexpr qint64 kPromptMs = 5000;

/// The script of these tests with the body lines, as the test may edit it while it runs;
/// only the test's thread reads it (the run reaches it through the relay).
CEditableText SessionText(const std::vector<std::string>& body)
{
    CEditableText text(MakeScript(kHeader, body));
    QThread* pThread = QThread::currentThread();
    text.m_fnOnRead = [pThread] { EXPECT_EQ(QThread::currentThread(), pThread); };
    return text;
}

/// A run of body lines through a CRunSession on the pty device (or on strDevice), its text
/// and alerts behind a relay. Records what the session tells, in order, each with whether
/// the session was active then.
class CRunRig {
public:
    explicit CRunRig(const std::vector<std::string>& body, const std::string& strDevice = {})
        : m_text(SessionText(body)), m_relay(m_text, m_alerts), m_script(m_relay),
          m_strDevice(strDevice.empty() ? m_device.SlavePath() : strDevice)
    {
    }

    /// Calls fnAction once, on the test's thread, when body line nBody has started
    /// (nReceived -1) or its wait has taken at least nReceived bytes.
    void When(int nBody, int nReceived, std::function<void()> fnAction)
    {
        if (nReceived < 0)
            m_hooks.AtLineStart(BodyLine(kHeader, nBody), std::move(fnAction));
        else
            m_hooks.WhenReceived(BodyLine(kHeader, nBody), nReceived, std::move(fnAction));
    }
    /// Edits body line nBody as a user types into the editor.
    void Edit(int nBody, const std::string& strLine)
    {
        m_text.SetLine(BodyLine(kHeader, nBody), strLine);
        m_relay.NoteEdited();
    }

    /// The checks of the Run command, then Start; returns once the session has let
    /// everything go (bounded), with its outcome when it ended.
    std::optional<RunOutcome> Run()
    {
        EXPECT_FALSE(m_script.CheckBeforeRun());
        m_pSession = std::make_unique<CRunSession>(m_script, m_relay, "test.txt", nullptr, nullptr, &m_relay);
        if (m_bFollowTraffic) {
            m_pSession->FollowTraffic();
            m_pSession->SetTrafficWanted(m_bTrafficWanted);
        }
        Watch(*m_pSession);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &m_context, [this] {
            ADD_FAILURE() << "the run was still going after " << kWatchdogMs << " ms";
            m_pSession->Cancel();
        });
        watchdog.start(kWatchdogMs);
        const std::string strDevice = m_strDevice;
        m_pSession->Start(DeviceChoice{strDevice, {}});
        EXPECT_TRUE(WaitForRelease());
        return m_outcome;
    }
    /// Asks for the cancel and notes when.
    void Cancel()
    {
        m_cancelled.start();
        m_pSession->Cancel();
    }

    /// Runs the event loop until the session has let everything go (bounded); true then.
    bool WaitForRelease()
    {
        QEventLoop loop;
        QObject::connect(&m_context, &QObject::objectNameChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWatchdogMs + 5000, &loop, &QEventLoop::quit);
        if (m_pSession && m_pSession->IsActive())
            loop.exec();
        return !m_pSession || !m_pSession->IsActive();
    }

    CPtyDevice m_device;
    CEditableText m_text;
    CFakeAlerts m_alerts;
    CScriptRelay m_relay;
    CScript m_script;
    std::string m_strDevice;
    std::unique_ptr<CRunSession> m_pSession;
    std::optional<RunOutcome> m_outcome;
    std::vector<std::string> m_events;  ///< each with " (active)" or " (idle)"
    std::vector<std::string> m_logs;    ///< the logs handed over
    QStringList m_followed;             ///< the batches of LogWritten, in order
    bool m_bFollowTraffic = false;      ///< Run asks for TrafficSeen
    bool m_bTrafficWanted = true;       ///< and wants it from the start
    std::vector<TrafficBatch> m_traffic;  ///< the batches of TrafficSeen, in order
    QElapsedTimer m_cancelled;          ///< since Cancel, when it was asked
    qint64 m_nCancelToEndMs = -1;       ///< from Cancel to Ended

private:
    std::string State() const { return m_pSession->IsActive() ? " (active)" : " (idle)"; }

    void Watch(CRunSession& session)
    {
        QObject::connect(&session, &CRunSession::ActiveChanged, &m_context, [this](bool bActive) {
            m_events.push_back(bActive ? "ActiveChanged(true)" : "ActiveChanged(false)");
        });
        QObject::connect(&session, &CRunSession::Progress, &m_context,
                         [this](int nLine, int nReceived) { m_hooks.OnProgress(nLine, nReceived); });
        QObject::connect(&session, &CRunSession::LogWritten, &m_context,
                         [this](const QString& strLines) { m_followed << strLines; });
        QObject::connect(&session, &CRunSession::TrafficSeen, &m_context,
                         [this](const TrafficBatch& batch) { m_traffic.push_back(batch); });
        QObject::connect(&session, &CRunSession::Ended, &m_context, [this](const RunOutcome& outcome) {
            m_events.push_back("Ended" + State());
            m_outcome = outcome;
            if (m_cancelled.isValid())
                m_nCancelToEndMs = m_cancelled.elapsed();
        });
        QObject::connect(&session, &CRunSession::Failed, &m_context,
                         [this](const QString&) { m_events.push_back("Failed" + State()); });
        QObject::connect(&session, &CRunSession::Released, &m_context, [this] {
            m_events.push_back("Released" + State());
            // Ends WaitForRelease's loop.
            m_context.setObjectName(QString::number(m_events.size()));
        });
        QObject::connect(&session, &CRunSession::LogReady, &m_context, [this](const QByteArray& baLog) {
            m_events.push_back("LogReady" + State());
            m_logs.push_back(baLog.toStdString());
        });
    }

    CProgressHooks m_hooks;
    QObject m_context;  ///< owns the test's connections and timers
};

using Events = std::vector<std::string>;
const Events kShownEnd = {"ActiveChanged(true)", "Ended (active)", "ActiveChanged(false)", "Released (idle)",
                          "LogReady (idle)"};

// A run to its >END: Ended while the session is active (a failure could be told with the
// dialog up), then it lets go, then the log is handed over for a window of its own.
TEST(RunSession, FinishedRunEndsThenReleasesThenHandsOverItsLog)
{
    CRunRig rig({">SEND[0]", ">RECEIVE[1]", ">END"});
    rig.m_device.Answer(kRequest, kOther);
    bool bActiveAtFirstLine = false;
    rig.When(0, -1, [&rig, &bActiveAtFirstLine] { bActiveAtFirstLine = rig.m_pSession->IsActive(); });

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);
    EXPECT_TRUE(bActiveAtFirstLine);
    EXPECT_EQ(rig.m_events, kShownEnd);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]),
              CExpectedLog().Send(0, ToBytes(kRequest)).ReceivePacket(1).Result(ToBytes(kOther), true).End().Text());
    EXPECT_EQ(rig.m_device.ReadAvailable(), kRequest);
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

// Cancel during a wait that would last for minutes: the run ends promptly, in the same order
// as any other, and its log says CANCELED with what the wait had taken.
struct CancelCase {
    const char* pszName;
    std::vector<std::string> body;
    int nReceivedBeforeCancel;  ///< bytes the device sends first; cancelled once the wait has them
    std::string strExpectedLog;
};

void PrintTo(const CancelCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class RunSessionCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(RunSessionCancel, EndsPromptlyWithTheLogCancelled)
{
    const CancelCase& c = GetParam();
    CRunRig rig(c.body);
    if (c.nReceivedBeforeCancel > 0) {
        // Sent once the wait has begun: bytes waiting at the open are discarded.
        const std::string strBytes(static_cast<std::size_t>(c.nReceivedBeforeCancel), 'x');
        rig.When(0, 0, [&rig, strBytes] { rig.m_device.Write(strBytes); });
    }
    rig.When(0, c.nReceivedBeforeCancel, [&rig] { rig.Cancel(); });

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Cancelled);
    EXPECT_GE(rig.m_nCancelToEndMs, 0);
    EXPECT_LT(rig.m_nCancelToEndMs, kPromptMs);
    EXPECT_EQ(rig.m_events, kShownEnd);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]), c.strExpectedLog);
    EXPECT_TRUE(rig.m_alerts.m_shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Run, RunSessionCancel,
    ::testing::Values(
        CancelCase{"Wait", {">WAIT 600000", ">END"}, 0,
                   CExpectedLog().Wait(600000).Drain({}, EReceiveStatus::Canceled).Text()},
        CancelCase{"WaitThatTookBytes", {">WAIT 600000", ">END"}, 3,
                   CExpectedLog().Wait(600000).Drain(ToBytes("xxx"), EReceiveStatus::Canceled).Text()},
        CancelCase{"ReceivePacket", {">RECEIVE[1]", ">END"}, 0,
                   CExpectedLog().ReceivePacket(1).Result({}, EReceiveStatus::Canceled).Text()},
        CancelCase{"ReceiveCountThatTookBytes", {">RECEIVE 10", ">END"}, 4,
                   CExpectedLog().ReceiveCount(10).Result(ToBytes("xxxx"), EReceiveStatus::Canceled).Text()}),
    [](const auto& info) { return std::string(info.param.pszName); });

// A port that will not open names its device and the cause; the session stays active while
// the failure is told and lets go at the next pass of the event loop; there is no log.
TEST(RunSession, FailedOpenNamesTheDeviceAndLetsGoLater)
{
    const std::string strDevice = "/nonexistent/ttyPAKRUN";
    CRunRig rig({">SEND[0]", ">END"}, strDevice);

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::OpenFailed);
    EXPECT_EQ(outcome->strDevice, strDevice);
    EXPECT_FALSE(outcome->strCause.empty());
    EXPECT_EQ(rig.m_events, (Events{"ActiveChanged(true)", "Ended (active)", "ActiveChanged(false)", "Released (idle)"}));
    EXPECT_TRUE(rig.m_logs.empty());
    EXPECT_TRUE(rig.m_followed.isEmpty());
}

// A device that hangs up during a receive: the run ends on the lost line with what it took
// logged as LINE LOST, and the log so far is handed over.
TEST(RunSession, LostLineKeepsTheLogSoFar)
{
    CRunRig rig({">SEND[0]", ">RECEIVE 10", ">END"});
    rig.m_device.Answer(kRequest, "12");
    rig.When(1, 2, [&rig] { rig.m_device.HangUp(); });

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::PortFailed);
    EXPECT_EQ(outcome->strDevice, rig.m_device.SlavePath());
    EXPECT_EQ(rig.m_events, kShownEnd);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]), CExpectedLog()
                                                 .Send(0, ToBytes(kRequest))
                                                 .ReceiveCount(10)
                                                 .Result(ToBytes("12"), EReceiveStatus::LineLost)
                                                 .Text());
}

// The script's lines are read as the run reaches them, on the window's thread: a line
// edited while the run waits on an earlier one runs as edited, while a line edited after it
// ran changes nothing; an edit into an error is told on that line.
TEST(RunSession, ALineEditedDuringTheRunRunsAsEdited)
{
    CRunRig rig({">RECEIVE 1", ">SEND[0]", ">END"});
    rig.When(0, 0, [&rig] {
        // The run waits for a byte that comes only after the edits.
        rig.Edit(1, ">SEND[1]");
        rig.Edit(0, "# ran before it was edited");
        rig.m_device.Write("x");
    });

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);
    EXPECT_EQ(rig.m_device.ReadExactly(kOther.size(), 10s), kOther);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]), CExpectedLog()
                                                 .ReceiveCount(1)
                                                 .Result(ToBytes("x"), true)
                                                 .Send(1, ToBytes(kOther))
                                                 .End()
                                                 .Text());
}

TEST(RunSession, ALineEditedIntoAnErrorIsToldOnItsLine)
{
    CRunRig rig({">RECEIVE 1", ">SEND[0]", ">END"});
    rig.When(0, 0, [&rig] {
        rig.Edit(1, "hello");
        rig.m_device.Write("x");
    });

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::ScriptError);
    ASSERT_EQ(rig.m_alerts.m_shown.size(), 1u);
    EXPECT_EQ(rig.m_text.m_selected, (std::vector<int>{BodyLine(kHeader, 1)}));
    EXPECT_TRUE(rig.m_logs.empty());
    EXPECT_EQ(rig.m_device.ReadAvailable(), "");
}

// Another window's text changing while a run goes on reaches nothing of the run, and the
// running script's own text as the run fetched it stays whole while the user edits it.
TEST(RunSession, EditsElsewhereDuringTheRunLeaveItAlone)
{
    CRunRig rig({">WAIT 200", ">SEND[0]", ">END"});
    CEditableText other = SessionText({">SEND[1]"});
    int nEdits = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, &typing, [&] {
        other.AppendLine("typed " + std::to_string(++nEdits));
    });
    rig.When(0, -1, [&typing] { typing.start(1); });

    const std::optional<RunOutcome> outcome = rig.Run();
    typing.stop();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);
    EXPECT_GT(nEdits, 0);
    EXPECT_EQ(rig.m_device.ReadExactly(kRequest.size(), 10s), kRequest);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]),
              CExpectedLog().Wait(200).Drain({}).Send(0, ToBytes(kRequest)).End().Text());
}

// An exception thrown where the run reaches the window (here by the alerts, as a box that
// cannot be made might throw) ends the run by Failed, and the session still lets go.
TEST(RunSession, ExceptionOnTheWindowsSideEndsTheRunByFailed)
{
    CEditableText text = SessionText({">RECEIVE 1", ">SEND[0]", ">END"});
    CFakeAlerts alerts;
    alerts.m_strThrow = "no box";
    CScriptRelay relay(text, alerts);
    CScript script(relay);
    ASSERT_FALSE(script.CheckBeforeRun());
    CPtyDevice device;
    CRunSession session(script, relay, "test.txt", nullptr, nullptr, &relay);
    std::vector<std::string> events;
    QObject context;
    QObject::connect(&session, &CRunSession::Progress, &context, [&](int nLine, int) {
        if (nLine == BodyLine(kHeader, 0)) {
            text.SetLine(BodyLine(kHeader, 1), "hello");
            relay.NoteEdited();
            device.Write("x");
        }
    });
    QObject::connect(&session, &CRunSession::Failed, &context,
                     [&](const QString& strWhat) { events.push_back("Failed: " + strWhat.toStdString()); });
    QObject::connect(&session, &CRunSession::Ended, &context, [&](const RunOutcome&) { events.push_back("Ended"); });
    QObject::connect(&session, &CRunSession::Released, &context,
                     [&] { events.push_back(session.IsActive() ? "Released (active)" : "Released (idle)"); });
    const std::string strDevice = device.SlavePath();
    session.Start(DeviceChoice{strDevice, {}});
    QEventLoop loop;
    QObject::connect(&session, &CRunSession::Released, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWatchdogMs, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(events, (Events{"Failed: no box", "Released (idle)"}));
    EXPECT_FALSE(session.IsActive());
}

// Every way a run can end lets the session go exactly once, ends exactly once, and hands over
// a log exactly when the outcome is one whose log is shown.
struct WayOut {
    const char* pszName;
    std::vector<std::string> body;
    void (*fnArrange)(CRunRig& rig);
    ERunEnd eEnd;
    std::string strDevice;
};

void PrintTo(const WayOut& wayOut, std::ostream* pOut) { *pOut << wayOut.pszName; }

class RunSessionWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(RunSessionWayOut, LetsGoOnce)
{
    const WayOut& wayOut = GetParam();
    CRunRig rig(wayOut.body, wayOut.strDevice);
    wayOut.fnArrange(rig);

    const std::optional<RunOutcome> outcome = rig.Run();

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, wayOut.eEnd);
    // Nothing more comes later either.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    const auto Count = [&rig](const std::string& strEvent) {
        return std::count(rig.m_events.begin(), rig.m_events.end(), strEvent);
    };
    EXPECT_EQ(Count("ActiveChanged(true)"), 1);
    EXPECT_EQ(Count("ActiveChanged(false)"), 1);
    EXPECT_EQ(Count("Released (idle)"), 1);
    EXPECT_EQ(Count("Ended (active)"), 1);
    EXPECT_EQ(rig.m_logs.size(), outcome->ShowLog() ? 1u : 0u);
    EXPECT_FALSE(rig.m_pSession->IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Run, RunSessionWayOut,
    ::testing::Values(
        WayOut{"Finished", {">SEND[0]", ">END"}, [](CRunRig&) {}, ERunEnd::Finished, {}},
        WayOut{"LinesRunOut", {">SEND[0]"}, [](CRunRig&) {}, ERunEnd::Finished, {}},
        WayOut{"CancelledDuringReceive", {">RECEIVE[1]", ">END"},
               [](CRunRig& rig) { rig.When(0, 0, [&rig] { rig.Cancel(); }); }, ERunEnd::Cancelled, {}},
        WayOut{"CancelledDuringWait", {">WAIT 600000", ">END"},
               [](CRunRig& rig) { rig.When(0, 0, [&rig] { rig.Cancel(); }); }, ERunEnd::Cancelled, {}},
        WayOut{"CancelledTwice", {">WAIT 600000", ">END"},
               [](CRunRig& rig) {
                   rig.When(0, 0, [&rig] {
                       rig.Cancel();
                       rig.Cancel();
                   });
               },
               ERunEnd::Cancelled, {}},
        WayOut{"LineEditedIntoAnError", {">RECEIVE 1", ">WAIT 10", ">END"},
               [](CRunRig& rig) {
                   rig.When(0, -1, [&rig] {
                       rig.Edit(1, "hello");
                       rig.m_device.Write("x");
                   });
               },
               ERunEnd::ScriptError, {}},
        WayOut{"ReceiveTimedOut", {"$Timeout 100", ">RECEIVE[1]", ">END"}, [](CRunRig&) {}, ERunEnd::TimedOut, {}},
        WayOut{"DeviceHungUp", {">SEND[0]", ">RECEIVE 10", ">END"},
               [](CRunRig& rig) {
                   rig.m_device.Answer(kRequest, "12");
                   rig.When(1, 2, [&rig] { rig.m_device.HangUp(); });
               },
               ERunEnd::PortFailed, {}},
        WayOut{"OpenFailed", {">SEND[0]", ">END"}, [](CRunRig&) {}, ERunEnd::OpenFailed, "/nonexistent/ttyPAKRUN"},
        WayOut{"DeviceNameNamesNoDevice", {">SEND[0]", ">END"}, [](CRunRig&) {}, ERunEnd::OpenFailed, "rfc2217://"}),
    [](const auto& info) { return std::string(info.param.pszName); });

// A session that goes while its run goes on (its window closed, the program quit) cancels
// the run and waits for its thread, also when the run waits on the window's thread for a
// line then: it lets go once, and nothing comes after.
TEST(RunSession, DestroyedDuringItsRunLetsGoOnceWithoutWaitingForEver)
{
    for (const bool bWhileFetching : {false, true}) {
        CRunRig rig({">WAIT 600000", ">END"});
        EXPECT_FALSE(rig.m_script.CheckBeforeRun());
        rig.m_pSession = std::make_unique<CRunSession>(rig.m_script, rig.m_relay, "test.txt", nullptr, nullptr,
                                                       &rig.m_relay);
        int nInactive = 0;
        QObject context;
        QObject::connect(rig.m_pSession.get(), &CRunSession::ActiveChanged, &context,
                         [&nInactive](bool bActive) { nInactive += bActive ? 0 : 1; });
        const std::string strDevice = rig.m_device.SlavePath();
        rig.m_pSession->Start(DeviceChoice{strDevice, {}});
        // Either the run waits in its >WAIT, or it asks this thread for a line that this
        // thread, busy destroying the session, never gives.
        if (!bWhileFetching) {
            QEventLoop loop;
            QObject::connect(rig.m_pSession.get(), &CRunSession::StepStarted, &loop, &QEventLoop::quit);
            QTimer::singleShot(kWatchdogMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QElapsedTimer timer;
        timer.start();
        rig.m_pSession.reset();
        EXPECT_LT(timer.elapsed(), kPromptMs) << (bWhileFetching ? "while fetching" : "while waiting");
        EXPECT_EQ(nInactive, 1);
    }
}

// While a run goes on, its log is handed out as it is written, in whole lines, each once
// and in order: what was followed is the start of the log that is handed over at the end.
TEST(RunSession, LogWrittenFollowsTheLogLineByLine)
{
    CRunRig rig({">SEND[0]", ">WAIT 1000", ">END"});
    const std::optional<RunOutcome> outcome = rig.Run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    const QString strLog = FromCp932(QByteArray::fromStdString(rig.m_logs[0])).remove(QLatin1Char('\r'));
    const QString strFollowed = rig.m_followed.join(QLatin1Char('\n')) + QLatin1Char('\n');
    EXPECT_GE(rig.m_followed.size(), 1);
    EXPECT_TRUE(strLog.startsWith(strFollowed)) << strFollowed.toStdString();
    // The wait's line was written before the run waited, so the follower had it in time.
    EXPECT_TRUE(strFollowed.contains(QStringLiteral("\n>WAIT  1000\n"))) << strFollowed.toStdString();
}

// A log of megabytes (a flood's dump, over more than one of the blocks the session keeps it
// in) is handed over whole; while it is written, each batch followed is of whole lines of it.
TEST(RunSession, ALogOfMegabytesIsHandedOverWhole)
{
    constexpr int kBytes = 2'000'000;
    CRunRig rig({">SEND[0]", ">RECEIVE " + std::to_string(kBytes), ">END"});
    const std::string strFlood = CPtyDevice::FloodBytes(kBytes);
    rig.m_device.Answer(kRequest, strFlood);
    const std::optional<RunOutcome> outcome = rig.Run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);
    ASSERT_EQ(rig.m_logs.size(), 1u);
    EXPECT_GT(rig.m_logs[0].size(), std::size_t{8} << 20);
    EXPECT_EQ(MaskTimeStamps(rig.m_logs[0]),
              CExpectedLog().Send(0, ToBytes(kRequest)).ReceiveCount(kBytes).Result(ToBytes(strFlood), true).End().Text());
    const QString strLog = FromCp932(QByteArray::fromStdString(rig.m_logs[0])).remove(QLatin1Char('\r'));
    EXPECT_GE(rig.m_followed.size(), 1);
    for (const QString& strLines : rig.m_followed) {
        EXPECT_LE(strLines.count(QLatin1Char('\n')) + 1, CRunSession::kFollowedLines);
        EXPECT_TRUE(strLog.contains(QLatin1Char('\n') + strLines + QLatin1Char('\n'))) << strLines.left(200).toStdString();
    }
}

// The bytes on the line are handed out as the run goes, in order and with their direction,
// a few batches for the whole run rather than one per byte; the wait lets one batch out
// before the run ends.
TEST(RunSession, TrafficSeenFollowsTheBytesBothWays)
{
    CRunRig rig({">SEND[0]", ">RECEIVE[1]", ">WAIT 300", ">SEND[1]", ">END"});
    rig.m_bFollowTraffic = true;
    rig.m_device.Answer(kRequest, kOther);
    const std::optional<RunOutcome> outcome = rig.Run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);

    std::string strSeen;
    std::uint64_t nLastTime = 0;
    for (const TrafficBatch& batch : rig.m_traffic) {
        EXPECT_EQ(batch.nDropped, 0);
        for (const TrafficChunk& chunk : batch.chunks) {
            strSeen += chunk.eDirection == ECaptureDirection::Sent ? "S:" : "R:";
            strSeen += chunk.baBytes.toStdString() + "|";
            EXPECT_GE(chunk.nMicroseconds, nLastTime);
            nLastTime = chunk.nMicroseconds;
        }
    }
    EXPECT_EQ(strSeen, "S:" + kRequest + "|R:" + kOther + "|S:" + kOther + "|");
    EXPECT_GE(rig.m_traffic.size(), 2u);
    EXPECT_LE(rig.m_traffic.size(), 3u);
}

// A session that is not asked to follow the line, or whose traffic no one wants (a hidden
// pane), hands out no traffic; the run's bytes go as they do with it.
TEST(RunSession, NoTrafficUnlessFollowedAndWanted)
{
    for (const bool bFollowed : {false, true}) {
        SCOPED_TRACE(bFollowed ? "followed, not wanted" : "not followed");
        CRunRig rig({">SEND[0]", ">RECEIVE[1]", ">END"});
        rig.m_bFollowTraffic = bFollowed;
        rig.m_bTrafficWanted = false;
        rig.m_device.Answer(kRequest, kOther);
        const std::optional<RunOutcome> outcome = rig.Run();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->eEnd, ERunEnd::Finished);
        EXPECT_TRUE(rig.m_traffic.empty());
    }
}

// A flood that is not taken in time keeps only the newest bytes, in order, and counts the
// rest; a burst longer than the whole queue keeps its end.
TEST(TrafficQueue, KeepsTheNewestBytesAndCountsTheDropped)
{
    const struct {
        const char* pszName;
        int nBurst;
        int nBursts;
    } cases[] = {
        {"many small bursts", 1000, 1000},
        {"one burst over the cap", CTrafficQueue::kMaxHeld * 3 + 7, 1},
        {"bursts that fit", 100, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTrafficQueue queue;
        std::string strAll;
        for (int i = 0; i < c.nBursts; ++i) {
            std::string strBurst(static_cast<std::size_t>(c.nBurst), '\0');
            for (std::size_t j = 0; j < strBurst.size(); ++j)
                strBurst[j] = static_cast<char>((strAll.size() + j) * 7 % 251);
            queue.Push(i % 2 == 0 ? ECaptureDirection::Received : ECaptureDirection::Sent, static_cast<std::uint64_t>(i),
                       reinterpret_cast<const unsigned char*>(strBurst.data()), c.nBurst);
            strAll += strBurst;
        }
        const TrafficBatch batch = queue.Take();
        std::string strKept;
        for (const TrafficChunk& chunk : batch.chunks)
            strKept += chunk.baBytes.toStdString();
        EXPECT_LE(strKept.size(), static_cast<std::size_t>(CTrafficQueue::kMaxHeld));
        EXPECT_EQ(static_cast<std::size_t>(batch.nDropped) + strKept.size(), strAll.size());
        EXPECT_EQ(strKept, strAll.substr(strAll.size() - strKept.size()));
        EXPECT_TRUE(queue.Take().chunks.empty());
    }
}

} // namespace
} // namespace pakrun::test
