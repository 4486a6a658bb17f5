// The recorder at the port seam: the run gets the same bytes in the same order as from the
// port it wraps, and the capture gets every byte with the time it was first seen, including
// bytes that a discard or a close drops.

#include "serial/CapturePort.h"

#include "FakeRun.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace pakrun {
namespace {

using test::Bytes;
using test::CFakePort;
using test::Read;
using test::Write;

/// A capture port around a fake line, on a clock that ticks once per reading.
struct CaptureRig {
    CaptureRig()
        : m_port(std::make_unique<CFakePort>(),
                 [this](ECaptureDirection eDirection, std::uint64_t nTime, const unsigned char* pData, int nLength) {
                     m_strCaptured += PcapngPackets(eDirection, nTime, pData, static_cast<std::size_t>(nLength));
                 },
                 [this] { return ++m_nNow; }, [this] { return m_bListening; }),
          m_line(dynamic_cast<CFakePort&>(m_port.Line()))
    {
        m_port.OpenPort(LineSettings());
    }

    /// What the capture should hold: each piece with its direction and tick.
    static std::string Expected(const std::vector<std::tuple<ECaptureDirection, std::uint64_t, std::string>>& pieces)
    {
        std::string str;
        for (const auto& [eDirection, nTime, strBytes] : pieces)
            str += PcapngPackets(eDirection, nTime, reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size());
        return str;
    }

    std::string m_strCaptured;
    std::uint64_t m_nNow = 0;
    bool m_bListening = true;  ///< whether the capture is taken
    CCapturePort m_port;
    CFakePort& m_line;
};

constexpr auto kSent = ECaptureDirection::Sent;
constexpr auto kReceived = ECaptureDirection::Received;

TEST(CapturePort, BytesLeftForTheNextReadKeepTheTimeTheyCameIn)
{
    CaptureRig rig;
    Write(rig.m_port, "Q");
    rig.m_line.Arrive({'a', 'b', 'c', 'd'});
    EXPECT_EQ(rig.m_port.InBufferCount(), 4);
    EXPECT_EQ(Read(rig.m_port, 2), "ab");
    rig.m_line.Arrive({'e'});
    EXPECT_EQ(rig.m_port.InBufferCount(), 3);
    EXPECT_EQ(Read(rig.m_port, 10), "cde");
    EXPECT_EQ(rig.m_port.InBufferCount(), 0);
    EXPECT_EQ(rig.m_line.m_written, (Bytes{'Q'}));
    EXPECT_EQ(rig.m_strCaptured, CaptureRig::Expected({{kSent, 1, "Q"}, {kReceived, 2, "abcd"}, {kReceived, 3, "e"}}));
}

// While no one listens, nothing is captured and calls go straight to the line once the bytes
// held from before are read; listening again captures from then on.
TEST(CapturePort, CapturesOnlyWhileSomeoneListens)
{
    CaptureRig rig;
    rig.m_line.Arrive({'a', 'b', 'c'});
    EXPECT_EQ(rig.m_port.InBufferCount(), 3);
    rig.m_bListening = false;
    Write(rig.m_port, "Q");
    rig.m_line.Arrive({'d'});
    EXPECT_EQ(Read(rig.m_port, 2), "ab");
    EXPECT_EQ(rig.m_port.InBufferCount(), 1);  // the held "c"; "d" waits in the line
    EXPECT_EQ(Read(rig.m_port, 5), "c");
    const std::size_t nLineReads = rig.m_line.m_reads.size();
    EXPECT_EQ(rig.m_port.InBufferCount(), 1);
    EXPECT_EQ(Read(rig.m_port, 5), "d");
    EXPECT_EQ(rig.m_line.m_reads.size(), nLineReads + 1);  // read straight from the line
    EXPECT_EQ(rig.m_line.m_reads.back(), 5);
    rig.m_port.DiscardInput();

    rig.m_bListening = true;
    Write(rig.m_port, "R");
    rig.m_line.Arrive({'e'});
    EXPECT_EQ(Read(rig.m_port, 5), "e");
    rig.m_port.ClosePort();
    EXPECT_EQ(rig.m_line.m_written, (Bytes{'Q', 'R'}));
    EXPECT_EQ(rig.m_strCaptured, CaptureRig::Expected({{kReceived, 1, "abc"}, {kSent, 2, "R"}, {kReceived, 3, "e"}}));
}

TEST(CapturePort, DiscardAndCloseCaptureWhatTheyDrop)
{
    CaptureRig rig;
    rig.m_line.Arrive({'x', 'y'});
    rig.m_port.DiscardInput();
    EXPECT_EQ(rig.m_port.InBufferCount(), 0);
    rig.m_line.Arrive({'z'});
    rig.m_port.ClosePort();
    EXPECT_FALSE(rig.m_line.m_bOpen);
    EXPECT_EQ(rig.m_strCaptured, CaptureRig::Expected({{kReceived, 1, "xy"}, {kReceived, 2, "z"}}));
}

TEST(CapturePort, ALostLineHandsOverTheHeldBytesFirst)
{
    CaptureRig rig;
    rig.m_line.Arrive({'a', 'b', 'c'});
    EXPECT_EQ(rig.m_port.InBufferCount(), 3);
    EXPECT_EQ(Read(rig.m_port, 1), "a");
    rig.m_line.Fail("hung up");
    EXPECT_EQ(rig.m_port.InBufferCount(), 2);
    EXPECT_EQ(Read(rig.m_port, 5), "bc");
    for (int i = 0; i < 2; ++i) {
        try {
            rig.m_port.InBufferCount();
            FAIL() << "a lost line must throw once the held bytes are read";
        } catch (const CCommError& error) {
            EXPECT_TRUE(error.IsLineLost());
            EXPECT_EQ(error.Cause(), "hung up");
        }
    }
    rig.m_port.ClosePort();
    EXPECT_EQ(rig.m_strCaptured, CaptureRig::Expected({{kReceived, 1, "abc"}}));
}

TEST(CapturePort, AWriteIsCapturedWithTheBytesThatLeft)
{
    // nPeerTook: what a port that can tell says has left; none for one that cannot.
    const struct {
        const char* pszName;
        std::optional<int> nPeerTook;
        bool bLineLost;  ///< else the run cancels, closing the port
        std::string strCaptured;
    } cases[] = {
        {"line lost after 3 bytes", 3, true, "012"},
        {"cancelled after 4 bytes", 4, false, "0123"},
        {"lost before any left", 0, true, ""},
        {"cancelled on a port that cannot tell", std::nullopt, false, "0123456789"},
    };
    for (const auto& c : cases) {
        CaptureRig rig;
        rig.m_line.m_nPeerTook = c.nPeerTook;
        rig.m_line.m_nOutExtra = 1;  // the write never finishes leaving
        Write(rig.m_port, "0123456789");
        EXPECT_GT(rig.m_port.OutBufferCount(), 0) << c.pszName;
        EXPECT_EQ(rig.m_strCaptured, "") << c.pszName << ": nothing is captured while the write is leaving";
        rig.m_line.Arrive({'r'});
        if (c.bLineLost) {
            rig.m_line.Fail("closed by the peer");
            EXPECT_THROW(rig.m_port.OutBufferCount(), CCommError) << c.pszName;
        }
        rig.m_port.ClosePort();
        EXPECT_EQ(rig.m_port.SentOfLastWrite(), c.nPeerTook) << c.pszName;
        // A lost line drops what came in after the last read.
        std::vector<std::tuple<ECaptureDirection, std::uint64_t, std::string>> expected;
        if (!c.strCaptured.empty())
            expected.emplace_back(kSent, 1, c.strCaptured);
        if (!c.bLineLost)
            expected.emplace_back(kReceived, 2, "r");
        EXPECT_EQ(rig.m_strCaptured, CaptureRig::Expected(expected)) << c.pszName;
    }
}

TEST(CapturePort, ALostLineOnAPortThatCannotTellCapturesWhatItsLastCountShowsLeft)
{
    // A line whose driver sends 1000 bytes a second: 4 ms after the write, 6 bytes wait.
    for (const bool bCounted : {true, false}) {
        SCOPED_TRACE(bCounted ? "counted after 4 ms" : "never counted");
        CaptureRig rig;
        rig.m_line.m_nDriverBytesPerSecond = 1000;
        Write(rig.m_port, "0123456789");
        if (bCounted) {
            rig.m_line.Elapse(4);
            EXPECT_EQ(rig.m_port.OutBufferCount(), 6);
        }
        rig.m_line.Fail("hung up");
        EXPECT_THROW(rig.m_port.OutBufferCount(), CCommError);
        rig.m_port.ClosePort();
        EXPECT_EQ(rig.m_port.SentOfLastWrite(), std::nullopt);
        EXPECT_EQ(rig.m_strCaptured, bCounted ? CaptureRig::Expected({{kSent, 1, "0123"}}) : "");
    }
}

TEST(CapturePort, AWriteThatLeftIsCapturedBeforeWhatCameInAfter)
{
    CaptureRig rig;
    rig.m_line.m_nPeerTook = 0;
    Write(rig.m_port, "ab");
    EXPECT_GT(rig.m_port.OutBufferCount(), 0);
    rig.m_line.m_nPeerTook = 2;
    rig.m_line.Transmit();
    rig.m_line.Arrive({'c'});
    EXPECT_EQ(rig.m_port.OutBufferCount(), 0);
    EXPECT_EQ(rig.m_port.InBufferCount(), 1);
    EXPECT_EQ(rig.m_strCaptured, CaptureRig::Expected({{kSent, 1, "ab"}, {kReceived, 2, "c"}}));
}

TEST(CapturePort, HoldsNoMoreThanItsBound)
{
    CaptureRig rig;
    rig.m_line.Arrive(Bytes(CCapturePort::kMaxHeld + 3, 0x55));
    EXPECT_EQ(rig.m_port.InBufferCount(), CCapturePort::kMaxHeld);
    std::string strAll = Read(rig.m_port, CCapturePort::kMaxHeld);
    EXPECT_EQ(rig.m_port.InBufferCount(), 3);
    strAll += Read(rig.m_port, 3);
    EXPECT_EQ(strAll, std::string(CCapturePort::kMaxHeld + 3, '\x55'));
}

} // namespace
} // namespace pakrun
