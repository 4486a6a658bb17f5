// The receive matcher and the drain: the first match as a byte-by-byte search finds it,
// batched reads that never take a byte too many, counts beyond 16 bits, no spinning.

#include "FakeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace pakrun::test {
namespace {

/// A small deterministic generator, the same on every platform.
class CLcg {
public:
    explicit CLcg(uint32_t nSeed) : m_nState(nSeed) {}
    int Next(int nBound)
    {
        m_nState = m_nState * 1664525u + 1013904223u;
        return static_cast<int>((m_nState >> 8) % static_cast<uint32_t>(nBound));
    }

private:
    uint32_t m_nState;
};

/// The bytes a byte-by-byte receive takes: up to the end of the first occurrence of the
/// packet, or all of them; and whether it matched.
std::pair<Bytes, bool> TakenOneByOne(const Bytes& stream, const Bytes& packet)
{
    for (size_t nEnd = packet.size(); nEnd <= stream.size(); ++nEnd) {
        if (std::equal(packet.begin(), packet.end(), stream.begin() + static_cast<long>(nEnd - packet.size())))
            return {Bytes(stream.begin(), stream.begin() + static_cast<long>(nEnd)), true};
    }
    return {stream, false};
}

std::string PacketLine(const Bytes& packet)
{
    std::string strLine = "$[0] ";
    for (unsigned char b : packet)
        strLine += std::to_string(b) + ",";
    return strLine;
}

/// Once line nLine starts, the stream arrives in pieces of 1 to 6 bytes (sizes from rng),
/// one per pump, and then the run is cancelled.
void ArriveInPiecesThenCancel(CRunRig& rig, CLcg& rng, const Bytes& stream, int nLine)
{
    std::vector<std::function<void()>> events;
    for (size_t nPos = 0; nPos < stream.size();) {
        const size_t nLength = std::min(stream.size() - nPos, static_cast<size_t>(1 + rng.Next(6)));
        Bytes piece(stream.begin() + static_cast<long>(nPos), stream.begin() + static_cast<long>(nPos + nLength));
        events.push_back([&rig, piece] { rig.m_port.Arrive(piece); });
        nPos += nLength;
    }
    events.push_back([&rig] { rig.m_engine.OnCommCancel(); });
    rig.m_host.AtLine(nLine, std::move(events));
}

/// Feeds the stream in random pieces, one per pump, then cancels; checks the receive
/// against the byte-by-byte search and that nothing after the match was read.
void CheckOneRandomReceive(CLcg& rng, bool bPacket)
{
    Bytes packet(static_cast<size_t>(1 + rng.Next(5)));
    for (auto& b : packet)
        b = static_cast<unsigned char>(rng.Next(3));
    Bytes stream(static_cast<size_t>(rng.Next(40)));
    for (auto& b : stream)
        b = static_cast<unsigned char>(rng.Next(3));
    const int nCount = 1 + rng.Next(12);

    const std::vector<std::string> header = {PacketLine(packet)};
    CRunRig rig(MakeScript(header, {bPacket ? ">RECEIVE[0]" : ">RECEIVE " + std::to_string(nCount)}));
    ArriveInPiecesThenCancel(rig, rng, stream, BodyLine(header, 0));
    rig.Run();

    std::pair<Bytes, bool> taken;
    if (bPacket) {
        taken = TakenOneByOne(stream, packet);
    } else {
        const size_t nTaken = std::min(stream.size(), static_cast<size_t>(nCount));
        taken = {Bytes(stream.begin(), stream.begin() + static_cast<long>(nTaken)), nTaken == static_cast<size_t>(nCount)};
    }
    CExpectedLog expected;
    if (bPacket)
        expected.ReceivePacket(0);
    else
        expected.ReceiveCount(nCount);
    expected.Result(taken.first, taken.second);
    ASSERT_EQ(rig.MaskedLog(), expected.Text()) << PacketLine(packet);
    // What arrived and was not taken is still in the port, in order.
    Bytes delivered = taken.first;
    const Bytes left = rig.m_port.Waiting();
    delivered.insert(delivered.end(), left.begin(), left.end());
    ASSERT_TRUE(std::equal(delivered.begin(), delivered.end(), stream.begin()));
}

TEST(ReceiveMatch, PacketFoundWhereAByteByByteSearchFindsIt)
{
    CLcg rng(20030305);
    for (int i = 0; i < 400; ++i)
        CheckOneRandomReceive(rng, true);
}

TEST(ReceiveMatch, CountTakesExactlyItsBytes)
{
    CLcg rng(1409);
    for (int i = 0; i < 200; ++i)
        CheckOneRandomReceive(rng, false);
}

/// A packet with any-bytes as the reference search sees it: each byte a value or -1 for
/// "??", and when bSum a SUM over all of them after them.
struct AnyPacket {
    std::vector<int> bytes;
    bool bSum = false;

    size_t Length() const { return bytes.size() + (bSum ? 1 : 0); }
    bool MatchesAt(const Bytes& stream, size_t nStart) const
    {
        unsigned int nSum = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] >= 0 && stream[nStart + i] != bytes[i])
                return false;
            nSum += stream[nStart + i];
        }
        return !bSum || stream[nStart + bytes.size()] == static_cast<unsigned char>(nSum);
    }
    std::string Line() const
    {
        std::string strLine = "$[0] ";
        for (int b : bytes)
            strLine += (b < 0 ? std::string("??") : std::to_string(b)) + ",";
        if (bSum)
            strLine += "SUM(0:" + std::to_string(bytes.size() - 1) + ")";
        return strLine;
    }
};

// A packet with "??" fields (and a SUM checked over the bytes received) is found where a
// byte-by-byte search of the stream finds it first, in pieces of any size, and no byte
// after it is taken.
TEST(ReceiveMatch, AnyBytesAndCheckedSumsFoundWhereAByteByByteSearchFindsThem)
{
    CLcg rng(1999);
    for (int nCase = 0; nCase < 600; ++nCase) {
        AnyPacket packet;
        packet.bytes.resize(static_cast<size_t>(1 + rng.Next(5)));
        for (int& b : packet.bytes)
            b = rng.Next(3) == 0 ? -1 : rng.Next(3);
        packet.bSum = packet.bytes.size() >= 2 && rng.Next(2) == 0;
        if (std::none_of(packet.bytes.begin(), packet.bytes.end(), [](int b) { return b < 0; }))
            packet.bytes[0] = -1;
        Bytes stream(static_cast<size_t>(rng.Next(40)));
        for (auto& b : stream)
            b = static_cast<unsigned char>(rng.Next(3));

        const std::vector<std::string> header = {packet.Line()};
        SCOPED_TRACE(header[0]);
        CRunRig rig(MakeScript(header, {">RECEIVE[0]"}));
        ArriveInPiecesThenCancel(rig, rng, stream, BodyLine(header, 0));
        rig.Run();

        Bytes taken = stream;
        bool bFound = false;
        for (size_t nEnd = packet.Length(); nEnd <= stream.size() && !bFound; ++nEnd) {
            if (packet.MatchesAt(stream, nEnd - packet.Length())) {
                taken.assign(stream.begin(), stream.begin() + static_cast<long>(nEnd));
                bFound = true;
            }
        }
        ASSERT_EQ(rig.MaskedLog(), CExpectedLog().ReceivePacket(0).Result(taken, bFound).Text());
        Bytes delivered = taken;
        const Bytes left = rig.m_port.Waiting();
        delivered.insert(delivered.end(), left.begin(), left.end());
        // What arrived and was not taken is still in the port, in order.
        ASSERT_TRUE(delivered.size() <= stream.size() && std::equal(delivered.begin(), delivered.end(), stream.begin()));
    }
}

// A Modbus reply of unknown register values matches only with its CRC right, wherever it
// stands; a reply with one byte changed is no match.
TEST(ReceiveMatch, ModbusReplyMatchesOnlyWithItsCrc)
{
    const std::vector<std::string> header = {"$[0] 01H,03H,04H,??,??,??,??,CRC16(0:6)"};
    const Bytes reply = {0x01, 0x03, 0x04, 0x00, 0x0A, 0x01, 0x02, 0x5A, 0x60};
    Bytes corrupted = reply;
    corrupted[4] = 0x0B;
    struct Case {
        Bytes stream;
        bool bFound;
    };
    Bytes noisy = {0x01, 0x03, 0x04};
    noisy.insert(noisy.end(), reply.begin(), reply.end());
    const Case cases[] = {{reply, true}, {corrupted, false}, {noisy, true}};
    for (const Case& c : cases) {
        CRunRig rig(MakeScript(header, {">RECEIVE[0]"}));
        rig.m_host.AtLine(BodyLine(header, 0), {[&rig, &c] { rig.m_port.Arrive(c.stream); },
                                                 [&rig] { rig.m_engine.OnCommCancel(); }});
        rig.Run();
        EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceivePacket(0).Result(c.stream, c.bFound).Text());
    }
}

// Everything waiting is taken in one pass: one read for a count, and for a packet behind a
// long run of noise no pump at all (bytes that are there already need no sleep, which no
// event of theirs would end); the bytes after the match stay.
TEST(ReceiveBatch, WaitingBytesTakenInOnePass)
{
    {
        CRunRig rig(MakeScript({}, {">RECEIVE 1000"}));
        rig.m_host.AtLineStart(BodyLine({}, 0), [&rig] { rig.m_port.Arrive(Range(0, 1005)); });
        ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
        EXPECT_EQ(rig.m_port.m_reads, std::vector<int>{1000});
        EXPECT_EQ(rig.m_port.Waiting(), Range(1000 % 256, 5));
    }
    {
        const std::vector<std::string> header = {"$[0] 0FEH,0FFH"};
        CRunRig rig(MakeScript(header, {">RECEIVE[0]"}));
        Bytes flood(10000, 0x00);
        flood.insert(flood.end(), {0xFE, 0xFF, 1, 2});
        rig.m_host.AtLineStart(BodyLine(header, 0), [&rig, flood] { rig.m_port.Arrive(flood); });
        ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
        EXPECT_EQ(rig.m_host.m_nPumps, 0);
        EXPECT_EQ(rig.m_port.Waiting(), (Bytes{1, 2}));
        EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceivePacket(0).Result(Bytes(flood.begin(), flood.end() - 2), true).Text());
    }
}

// Counts are plain ints: neither a receive nor a drain stops at 16 bits or at 1024 bytes.
TEST(ReceiveBatch, LargeCountsAreNotCapped)
{
    CRunRig rig(MakeScript({}, {">RECEIVE 70000", ">RECEIVE"}));
    const Bytes piece = Range(0, 30000);
    rig.m_host.AtLine(BodyLine({}, 0), {[&rig, piece] { rig.m_port.Arrive(piece); },
                                         [&rig, piece] { rig.m_port.Arrive(piece); },
                                         [&rig, piece] { rig.m_port.Arrive(piece); }});
    rig.m_host.AtLineStart(BodyLine({}, 1), [&rig] { rig.m_port.Arrive(Range(0, 100000)); });

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);

    Bytes taken = piece;
    taken.insert(taken.end(), piece.begin(), piece.end());
    taken.insert(taken.end(), piece.begin(), piece.begin() + 10000);
    Bytes drained(piece.begin() + 10000, piece.end());
    const Bytes more = Range(0, 100000);
    drained.insert(drained.end(), more.begin(), more.end());
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveCount(70000).Result(taken, true).ReceiveBare().Drain(drained).Text());
    EXPECT_TRUE(rig.m_port.Waiting().empty());
}

// A waiting receive asks the port once per pump and no more: the pump is where it waits.
TEST(ReceiveWait, PollsOncePerPump)
{
    CRunRig rig(MakeScript({}, {">RECEIVE 4"}));
    std::vector<std::function<void()>> events(50, [] {});
    events.push_back([&rig] { rig.m_port.Arrive({1, 2}); });
    events.insert(events.end(), 50, [] {});
    events.push_back([&rig] { rig.m_engine.OnCommCancel(); });
    rig.m_host.AtLine(BodyLine({}, 0), std::move(events));

    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Cancelled);
    EXPECT_EQ(rig.m_host.m_nPumps, 102);
    EXPECT_LE(rig.m_port.m_nPolls, rig.m_host.m_nPumps);
    EXPECT_EQ(rig.MaskedLog(), CExpectedLog().ReceiveCount(4).Result({1, 2}, false).Text());
}

// Progress names each line as it starts and the bytes of a receive once per batch.
TEST(ReceiveWait, ProgressPerLineAndPerBatch)
{
    CRunRig rig(MakeScript({}, {"# first", ">RECEIVE 4"}));
    rig.m_host.AtLine(BodyLine({}, 1), {[&rig] { rig.m_port.Arrive({1, 2}); }, [&rig] { rig.m_port.Arrive({3, 4}); }});
    ASSERT_EQ(rig.Run().eEnd, ERunEnd::Finished);
    const int nFirst = BodyLine({}, 0);
    const std::vector<std::pair<int, int>> expected = {
        {nFirst, -1}, {nFirst + 1, -1}, {nFirst + 1, 0}, {nFirst + 1, 2}, {nFirst + 1, 4}};
    EXPECT_EQ(rig.m_host.m_progress, expected);
}

} // namespace
} // namespace pakrun::test
