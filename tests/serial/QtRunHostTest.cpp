// The Qt run host: the wait timer, and a pump that blocks yet wakes for data.

#include "serial/DeviceChoice.h"
#include "serial/LoopbackPort.h"
#include "serial/QtRunHost.h"

#include "PtyDevice.h"
#include "TestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

namespace pakrun {
namespace {

using namespace std::chrono_literals;

class CTestHost : public CQtRunHost {
public:
    using CQtRunHost::CQtRunHost;
    std::string GetTitle() const override { return "test"; }
};

/// Pumps until a plain QTimer of ms fires; timers that expire earlier have fired by then.
void PumpPast(CTestHost& host, int ms)
{
    bool bPast = false;
    QObject context;
    QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&bPast] { bPast = true; });
    while (!bPast)
        host.PumpOneMessage();
}

TEST(QtRunHost, WaitTimerFiresInsideALaterPump)
{
    CTestHost host;
    int nFired = 0;
    host.StartWaitTimer(5, [&nFired] { ++nFired; });
    EXPECT_EQ(nFired, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return nFired > 0; }));
    PumpPast(host, 30);
    EXPECT_EQ(nFired, 1);  // one-shot
}

TEST(QtRunHost, WaitTimerCanBeRestartedFromItsCallback)
{
    CTestHost host;
    int nFired = 0;
    std::function<void()> fnAgain = [&] {
        if (++nFired < 3)
            host.StartWaitTimer(1, fnAgain);
    };
    host.StartWaitTimer(1, fnAgain);
    EXPECT_TRUE(test::PumpUntil([&] { return nFired == 3; }));
}

TEST(QtRunHost, KilledReplacedAndLongWaitsDoNotFire)
{
    CTestHost host;
    bool bKilledFired = false;
    host.StartWaitTimer(1, [&] { bKilledFired = true; });
    host.KillWaitTimer();
    PumpPast(host, 30);
    EXPECT_FALSE(bKilledFired);

    bool bReplacedFired = false;
    bool bLongFired = false;
    host.StartWaitTimer(1, [&] { bReplacedFired = true; });
    host.StartWaitTimer(UINT_MAX, [&] { bLongFired = true; });  // longer than a QTimer holds
    PumpPast(host, 30);
    EXPECT_FALSE(bReplacedFired);
    EXPECT_FALSE(bLongFired);
    host.KillWaitTimer();
}

// With a wake-up bound far beyond the test's bound, a pump returns in time only when the
// arriving bytes themselves wake it.
constexpr auto kLongWake = 60s;
constexpr qint64 kWakeWithinMs = 20000;

TEST(QtRunHost, PumpWakesWhenSerialDataArrives)
{
    test::CPtyDevice device;
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(device.SlavePath());
    ICommPort& port = *pPort;
    port.OpenPort(LineSettings());
    CTestHost host(kLongWake);
    device.Write("late", {100ms, 0, 0ms});
    QElapsedTimer elapsed;
    elapsed.start();
    while (port.InBufferCount() < 4 && elapsed.elapsed() < kWakeWithinMs)
        host.PumpOneMessage();
    EXPECT_LT(elapsed.elapsed(), kWakeWithinMs);
    EXPECT_EQ(port.InBufferCount(), 4);
}

TEST(QtRunHost, PumpWakesWhenTheLoopbackDeviceGetsBytes)
{
    CLoopbackPort port;
    port.OpenPort(LineSettings());
    CTestHost host(kLongWake);
    test::PumpUntil([] { return true; });
    QElapsedTimer elapsed;
    elapsed.start();
    test::Write(port, "x");
    host.PumpOneMessage();
    EXPECT_LT(elapsed.elapsed(), kWakeWithinMs);
}

} // namespace
} // namespace pakrun
