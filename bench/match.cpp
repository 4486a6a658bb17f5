// Matching of >RECEIVE[n] over a 16 MiB flood with the packet at its end: an exact packet
// against one with "??" fields and a CRC16 checked over the bytes received. Once the
// matcher alone, reading as a receive reads (as many bytes as cannot pass a match), and once
// the whole receive of the engine from an in-memory port into a log that is thrown away.

#include "run/PacketMatcher.h"
#include "run/RunEngine.h"
#include "script/TextLines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace pakrun {
namespace {

constexpr int kFloodBytes = 16 * 1024 * 1024;
constexpr int kDriverChunk = 4096;  ///< what a serial driver hands over at once

const char* const kExactScript = "#Pakrun\r\n$[0] 01H,03H,04H,00H,0AH,01H,02H,5AH,60H\r\n>START\r\n>RECEIVE[0]\r\n";
const char* const kAnyScript = "#Pakrun\r\n$[0] 01H,03H,04H,??,??,??,??,CRC16(0:6)\r\n>START\r\n>RECEIVE[0]\r\n";

/// Random bytes with the reply 01 03 04 00 0A 01 02 5A 60 at the end.
const std::vector<unsigned char>& Flood()
{
    static const std::vector<unsigned char> flood = [] {
        std::vector<unsigned char> bytes(kFloodBytes);
        std::mt19937 rng(1409);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        const unsigned char reply[] = {0x01, 0x03, 0x04, 0x00, 0x0A, 0x01, 0x02, 0x5A, 0x60};
        std::copy(std::begin(reply), std::end(reply), bytes.end() - 9);
        return bytes;
    }();
    return flood;
}

class CFloodPort : public ICommPort {
public:
    void OpenPort(const LineSettings&) override { m_nPos = 0; }
    void ClosePort() override {}
    bool IsOpen() const override { return true; }
    std::string DeviceName() const override { return "flood"; }
    int InBufferCount() override { return std::min(kDriverChunk, static_cast<int>(Flood().size()) - m_nPos); }
    int OutBufferCount() override { return 0; }
    int ReadBytes(unsigned char* pDst, int n) override
    {
        n = std::min(n, InBufferCount());
        std::memcpy(pDst, Flood().data() + m_nPos, static_cast<size_t>(n));
        m_nPos += n;
        return n;
    }
    void WriteBytes(const unsigned char*, int) override {}
    void DiscardInput() override {}
    void SetModemLine(EModemLine, bool) override {}
    void SetBreak(bool) override {}

private:
    int m_nPos = 0;
};

class CNullHost : public IRunHost, public IAlerts, public ILogSink {
public:
    void PumpOneMessage() override {}
    void StartWaitTimer(unsigned int, std::function<void()>) override {}
    void KillWaitTimer() override {}
    std::string GetTitle() const override { return "bench"; }
    void ShowAlert(const msg::Message&, EAlertIcon) override {}
    void Restart() override {}
    void Append(const char*, std::size_t) override {}
};

void BM_Matcher(benchmark::State& state, const char* pszScript)
{
    CTextLines text(pszScript);
    CScript script(text);
    if (script.CheckBeforeRun())
        state.SkipWithError("the script was refused");
    const std::vector<unsigned char>& flood = Flood();
    for (auto _ : state) {
        CPacketMatcher matcher(script.m_packets[0]);
        size_t nPos = 0;
        bool bFound = false;
        while (!bFound && nPos < flood.size()) {
            const size_t nEnd = std::min(flood.size(), nPos + static_cast<size_t>(matcher.BytesBeforeMatch()));
            for (; nPos < nEnd && !bFound; ++nPos)
                bFound = matcher.Feed(flood[nPos]);
        }
        if (nPos != flood.size())
            state.SkipWithError("the reply was not found at the end");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFloodBytes);
}

void BM_Receive(benchmark::State& state, const char* pszScript)
{
    CTextLines text(pszScript);
    CScript script(text);
    CFloodPort port;
    CNullHost host;
    for (auto _ : state) {
        if (script.CheckBeforeRun())
            state.SkipWithError("the script was refused");
        CRunEngine engine(script, port, host, host, static_cast<ILogSink&>(host));
        if (engine.RunBody().eEnd != ERunEnd::Finished)
            state.SkipWithError("the run did not finish");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFloodBytes);
}

BENCHMARK_CAPTURE(BM_Matcher, exact, kExactScript)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Matcher, any_crc16, kAnyScript)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Receive, exact, kExactScript)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Receive, any_crc16, kAnyScript)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pakrun

BENCHMARK_MAIN();
