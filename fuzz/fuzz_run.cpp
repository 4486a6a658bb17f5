// Runs a script of random body commands through the run engine against a scripted fake
// port: the device's bytes arrive in random pieces, reads may come short, and the run may
// be cancelled or lose its line at any pump. Aborts when a promise is broken: the run ends;
// every byte the engine read is logged exactly once and in order; no operation reaches a
// closed port; the port is closed and the packet table released at the end; the log's
// lines are whole and free of control bytes.

#include "FuzzCheck.h"
#include "run/CommPort.h"
#include "run/RunEngine.h"
#include "run/RunHost.h"
#include "script/Script.h"
#include "script/TextLines.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pakrun;
using namespace pakrun::fuzz;

/// A port whose device the fuzz input plays.
class CFuzzPort : public ICommPort {
public:
    explicit CFuzzPort(FuzzedDataProvider& fdp) : m_fdp(fdp) {}

    void OpenPort(const LineSettings&) override { m_bOpen = true; }
    void ClosePort() override { m_bOpen = false; }
    bool IsOpen() const override { return m_bOpen; }
    std::string DeviceName() const override { return "/dev/fuzz0"; }
    int InBufferCount() override
    {
        CheckUse(true);
        return static_cast<int>(m_in.size());
    }
    int OutBufferCount() override
    {
        CheckUse(false);
        return 0;
    }
    int ReadBytes(unsigned char* pDst, int n) override
    {
        CheckUse(true);
        Require(n >= 0);
        // A read may come short, as a driver's can.
        int nGive = std::min<int>(n, static_cast<int>(m_in.size()));
        if (nGive > 1 && m_fdp.ConsumeBool())
            nGive = m_fdp.ConsumeIntegralInRange(1, nGive);
        for (int i = 0; i < nGive; ++i) {
            pDst[i] = m_in.front();
            m_read += static_cast<char>(m_in.front());
            m_in.pop_front();
        }
        return nGive;
    }
    void WriteBytes(const unsigned char*, int nLength) override
    {
        CheckUse(false);
        Require(nLength >= 1);
    }
    void DiscardInput() override
    {
        CheckUse(false);
        m_in.clear();
    }
    void SetModemLine(EModemLine, bool) override { CheckUse(false); }
    void SetBreak(bool) override { CheckUse(false); }

    /// The device sends bytes.
    void Arrive(const std::string& bytes) { m_in.insert(m_in.end(), bytes.begin(), bytes.end()); }
    /// The device hangs up: what arrived can still be read, then every use fails.
    void HangUp() { m_bLost = true; }

    std::string m_read;  ///< every byte handed to the engine, in order
    bool m_bOpen = false;

private:
    /// No operation reaches a closed port; a lost line fails once its bytes are taken.
    void CheckUse(bool bReading)
    {
        Require(m_bOpen);
        if (m_bLost && !(bReading && !m_in.empty()))
            throw CCommError(DeviceName(), "hung up", ECommFailure::LineLost);
    }

    FuzzedDataProvider& m_fdp;
    std::deque<unsigned char> m_in;
    bool m_bLost = false;
};

/// A host whose pump lets the fuzz input decide what happens next.
class CFuzzHost : public IRunHost {
public:
    CFuzzHost(FuzzedDataProvider& fdp, CFuzzPort& port) : m_fdp(fdp), m_port(port) {}

    void SetCancel(std::function<void()> fnCancel) { m_fnCancel = std::move(fnCancel); }

    void PumpOneMessage() override
    {
        // A run that goes on pumping after everything has ended never ends.
        Require(++m_nPumps < 100000);
        if (m_fdp.remaining_bytes() == 0) {
            // Nothing more comes: a running wait ends, anything else is cancelled.
            if (m_fnTimer)
                FireTimer();
            else
                Cancel();
            return;
        }
        switch (m_fdp.ConsumeIntegralInRange(0, 7)) {
        case 0:
        case 1:
        case 2:
            m_port.Arrive(m_fdp.ConsumeRandomLengthString(64));
            break;
        case 3:
            FireTimer();
            break;
        case 4:
            Cancel();
            break;
        case 5:
            if (m_fdp.ConsumeIntegralInRange(0, 7) == 0)
                m_port.HangUp();
            break;
        default:
            break;  // a pump that finds nothing to do
        }
    }
    void StartWaitTimer(unsigned int, std::function<void()> fnExpired) override { m_fnTimer = std::move(fnExpired); }
    void KillWaitTimer() override { m_fnTimer = nullptr; }
    std::string GetTitle() const override { return "fuzz.txt"; }

private:
    void FireTimer()
    {
        const std::function<void()> fnTimer = std::move(m_fnTimer);
        m_fnTimer = nullptr;
        if (fnTimer)
            fnTimer();
    }
    void Cancel()
    {
        if (!m_bCancelled) {
            m_bCancelled = true;
            m_fnCancel();
        }
    }

    FuzzedDataProvider& m_fdp;
    CFuzzPort& m_port;
    std::function<void()> m_fnCancel;
    std::function<void()> m_fnTimer;
    int m_nPumps = 0;
    bool m_bCancelled = false;
};

class CNoAlerts : public IAlerts {
public:
    void ShowAlert(const msg::Message&, EAlertIcon) override { ++m_nShown; }
    int m_nShown = 0;
};

/// A script of random valid body commands.
std::string MakeScript(FuzzedDataProvider& fdp)
{
    static const char* const kLines[] = {
        ">SEND[0]", ">SEND[1]", ">SEND[2]", ">RECEIVE[0]", ">RECEIVE[1]", ">RECEIVE[2]", ">RECEIVE 1",
        ">RECEIVE 5", ">RECEIVE 40", ">RECEIVE", ">RECEIVE 0", ">WAIT 10", ">WAIT 0", "# note", "", ">END",
    };
    std::string strScript = "#Pakrun\r\n$[0] 41H,42H\r\n$[1] 0DH,0AH\r\n$[2] 81H,\"@\",81H\r\n>START\r\n";
    const int nLines = fdp.ConsumeIntegralInRange(0, 24);
    for (int k = 0; k < nLines; ++k) {
        strScript += fdp.PickValueInArray(kLines);
        strScript += "\r\n";
    }
    return strScript;
}

/// The bytes that the log's received dumps (lines after a tab) spell, in order.
std::string LoggedReceivedBytes(const std::string& strLog)
{
    std::string bytes;
    for (const std::string& line : RequireLogLines(strLog)) {
        unsigned long nOffset = 0;
        ParseDumpLine(line, "\t", bytes, nOffset);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider fdp(pData, nSize);
    CTextLines text(MakeScript(fdp));
    CNoAlerts alerts;
    CScript script(text);
    Require(!script.PrepareRun());
    CFuzzPort port(fdp);
    CFuzzHost host(fdp, port);
    CPlainLogSink sink;
    CRunEngine engine(script, port, host, alerts, sink);
    host.SetCancel([&engine] { engine.OnCommCancel(); });

    const RunOutcome outcome = engine.RunBody();
    Require(outcome.eEnd != ERunEnd::ScriptError && outcome.eEnd != ERunEnd::OpenFailed);
    Require(alerts.m_nShown == 0);
    Require(!port.m_bOpen);
    for (const PacketDef& packet : script.m_packets)
        Require(packet.pData == nullptr && packet.nLength == 0);
    Require(LoggedReceivedBytes(sink.m_strText) == port.m_read);
    return 0;
}
