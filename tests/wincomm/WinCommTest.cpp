// A COM port through the Win32 comm calls against the echo device on PAKRUN_TEST_COM (under
// wine: a pseudo-terminal behind dosdevices/com5 on which tests/serial/com_device.py echoes
// every byte, and closes the terminal after a line "HANGUP"). Without it the tests skip.

#include "serial/WinComm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <windows.h>

namespace pakrun {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 60s;

std::string ComName()
{
    const char* pszName = std::getenv("PAKRUN_TEST_COM");
    return pszName != nullptr ? pszName : "";
}

/// True under wine, whose serial emulation lacks some of what Windows does (the tests that
/// meet it say what).
bool IsWine()
{
    const HMODULE hNtdll = ::GetModuleHandleA("ntdll.dll");
    return hNtdll != nullptr && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

/// Waits (with a bound far beyond what is needed) until fnDone() holds; returns fnDone().
template <class Fn>
bool WaitUntil(Fn fnDone, std::chrono::milliseconds bound = kBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!fnDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    return fnDone();
}

void Write(CWinComm& comm, const std::string& strBytes)
{
    comm.Write(reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size());
}

/// Reads until nCount bytes have come or the bound passes.
std::string ReadCount(CWinComm& comm, std::size_t nCount)
{
    std::string strReceived;
    WaitUntil([&] {
        unsigned char buffer[4096];
        const std::size_t nRead = comm.Read(buffer, sizeof buffer);
        strReceived.append(reinterpret_cast<const char*>(buffer), nRead);
        return strReceived.size() >= nCount;
    });
    return strReceived;
}

/// Where two byte strings part, for a failure message that does not print a mebibyte.
std::string FirstDifference(const std::string& strGot, const std::string& strWanted)
{
    std::size_t i = 0;
    while (i < strGot.size() && i < strWanted.size() && strGot[i] == strWanted[i])
        ++i;
    return "got " + std::to_string(strGot.size()) + " bytes, wanted " + std::to_string(strWanted.size())
        + ", first difference at " + std::to_string(i) + ": \"" + strGot.substr(i, 40) + "\" for \""
        + strWanted.substr(i, 40) + "\"";
}

/// Opens the test port with settings and starts the I/O; false (with the failure told) when
/// it cannot.
::testing::AssertionResult OpenWith(CWinComm& comm, const LineSettings& settings)
{
    if (const unsigned long dwError = comm.Open(ComName()))
        return ::testing::AssertionFailure() << "open " << ComName() << ": error " << dwError;
    ELineSetting eRefused = ELineSetting::Handshake;
    if (const unsigned long dwError = comm.SetLine(settings, eRefused))
        return ::testing::AssertionFailure() << "setting " << static_cast<int>(eRefused) << " refused: error " << dwError;
    comm.SetModemLines(true, true);
    comm.StartIo();
    return ::testing::AssertionSuccess();
}

class WinComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ComName().empty())
            GTEST_SKIP() << "PAKRUN_TEST_COM names no COM port with an echo device";
    }
};

class WinCommSettings : public WinComm, public ::testing::WithParamInterface<LineSettings> {};

// Every line setting, 1.5 stop bits and mark and space parity included, is taken, and bytes
// of every value go out and come back in order.
TEST_P(WinCommSettings, EchoEveryByteValue)
{
    const LineSettings& settings = GetParam();
    if (IsWine() && (settings.parity != EParity::None || settings.nDataBits != 8))
        GTEST_SKIP() << "wine 8.0 refuses these settings on a pseudo-terminal (error 87 at the data bits)";
    CWinComm comm;
    ASSERT_TRUE(OpenWith(comm, GetParam()));
    std::string strSent;
    for (int i = 0; i < 256; ++i)
        strSent += static_cast<char>(i);
    Write(comm, strSent);
    EXPECT_TRUE(WaitUntil([&] { return comm.OutQueue() == 0; }));
    EXPECT_EQ(comm.WriteError(), 0UL);
    EXPECT_EQ(ReadCount(comm, strSent.size()), strSent);
    EXPECT_FALSE(comm.IsLost());
}

INSTANTIATE_TEST_SUITE_P(Table, WinCommSettings,
                         ::testing::Values(LineSettings{9600, EParity::None, 8, EStopBits::One},
                                           LineSettings{115200, EParity::Even, 7, EStopBits::Two},
                                           LineSettings{300, EParity::Odd, 6, EStopBits::Two},
                                           LineSettings{19200, EParity::Mark, 8, EStopBits::One},
                                           LineSettings{1200, EParity::Space, 5, EStopBits::OneAndHalf}));

// Windows takes 1.5 stop bits with 5 data bits only: 8 with 1.5 is refused as the stop bits.
TEST_F(WinComm, RefusesOneAndAHalfStopBitsWithEightDataBits)
{
    if (IsWine())
        GTEST_SKIP() << "wine takes 1.5 stop bits with any number of data bits";
    CWinComm comm;
    ASSERT_EQ(comm.Open(ComName()), 0UL);
    ELineSetting eRefused = ELineSetting::Handshake;
    EXPECT_EQ(comm.SetLine(LineSettings{9600, EParity::None, 8, EStopBits::OneAndHalf}, eRefused),
              static_cast<unsigned long>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(eRefused, ELineSetting::StopBits);
}

TEST_F(WinComm, KeepsOneMebibyteThatArrivesWhileNobodyReads)
{
    CWinComm comm;
    ASSERT_TRUE(OpenWith(comm, LineSettings{}));
    std::string strSent;
    for (int i = 0; strSent.size() < 1024 * 1024; ++i)
        strSent += std::to_string(i) + ",";
    // Many writes queued at once leave in order.
    for (std::size_t nAt = 0; nAt < strSent.size(); nAt += 10000)
        Write(comm, strSent.substr(nAt, 10000));
    EXPECT_TRUE(WaitUntil([&] { return comm.Available() >= strSent.size(); }, 120s));
    const std::string strReceived = ReadCount(comm, strSent.size());
    EXPECT_TRUE(strReceived == strSent) << FirstDifference(strReceived, strSent);
}

// A port that holds its bound takes nothing more from the driver: what the device sends on
// waits before it (the device is held back) and comes, in order, as the reader makes room.
TEST_F(WinComm, HoldsNoMoreThanItsBoundAndLosesNothing)
{
    constexpr std::size_t kHeld = 64 * 1024;
    CWinComm comm(kHeld);
    ASSERT_TRUE(OpenWith(comm, LineSettings{}));
    std::string strSent;
    for (int i = 0; strSent.size() < 1024 * 1024; ++i)
        strSent += std::to_string(i) + ";";
    Write(comm, strSent);
    EXPECT_TRUE(WaitUntil([&] { return comm.Available() >= kHeld; }, 120s));
    EXPECT_EQ(comm.Available(), kHeld);
    EXPECT_GT(comm.OutQueue(), 0U) << "the device was not held back";
    const std::string strReceived = ReadCount(comm, strSent.size());
    EXPECT_TRUE(strReceived == strSent) << FirstDifference(strReceived, strSent);
    EXPECT_EQ(comm.WriteError(), 0UL);
}

// The modem lines go up and down and a break starts and ends; the line carries bytes after.
// A pseudo-terminal under wine has no modem lines: there the driver says so (not supported).
TEST_F(WinComm, SetsModemLinesAndBreak)
{
    CWinComm comm;
    ASSERT_TRUE(OpenWith(comm, LineSettings{}));
    const unsigned long dwLineResult = IsWine() ? ERROR_NOT_SUPPORTED : 0UL;
    for (const EModemLine eLine : {EModemLine::Dtr, EModemLine::Rts}) {
        for (const bool bOn : {false, true})
            EXPECT_EQ(comm.SetModemLine(eLine, bOn), dwLineResult) << "line " << static_cast<int>(eLine) << " to " << bOn;
    }
    EXPECT_EQ(comm.SetBreak(true), 0UL);
    EXPECT_EQ(comm.SetBreak(false), 0UL);
    Write(comm, "after");
    EXPECT_EQ(ReadCount(comm, 5), "after");
}

TEST_F(WinComm, DiscardsWhatCameBefore)
{
    CWinComm comm;
    ASSERT_TRUE(OpenWith(comm, LineSettings{}));
    Write(comm, "stale");
    EXPECT_TRUE(WaitUntil([&] { return comm.Available() >= 5; }));
    comm.DiscardInput();
    EXPECT_EQ(comm.Available(), 0U);
    Write(comm, "fresh");
    EXPECT_EQ(ReadCount(comm, 5), "fresh");
}

TEST_F(WinComm, IsOpenedExclusively)
{
    if (IsWine())
        GTEST_SKIP() << "wine opens a COM port again although it was opened without sharing";
    CWinComm first;
    ASSERT_TRUE(OpenWith(first, LineSettings{}));
    CWinComm second;
    EXPECT_EQ(second.Open(ComName()), static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_EQ(second.Open(ComName()), 0UL);
}

// The device goes away (com_device.py then makes a new one behind the same name): the bytes
// it sent before stay readable, and the loss is told.
TEST_F(WinComm, HangUpIsToldAfterTheBytesBefore)
{
    if (IsWine())
        GTEST_SKIP() << "wine does not always end a pending read when the pseudo-terminal hangs up";
    CWinComm comm;
    ASSERT_TRUE(OpenWith(comm, LineSettings{}));
    Write(comm, "HANGUP\n");
    EXPECT_TRUE(WaitUntil([&] { return comm.IsLost(); }));
    EXPECT_EQ(ReadCount(comm, 11), "HANGUP\nBYE\n");
}

TEST(WinCommMissing, OpenTellsTheSystemError)
{
    CWinComm comm;
    EXPECT_EQ(comm.Open("COM199"), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(comm.IsOpen());
}

} // namespace
} // namespace pakrun
