// The scripts in examples/ pass the checks of a run, and loopback.txt runs to its end on a
// device that echoes every byte, each receive finding what was sent before it.

#include "run/RunEngine.h"
#include "script/Script.h"
#include "script/TextLines.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>

namespace pakrun {
namespace {

std::string ReadExample(const std::string& strName)
{
    std::ifstream file(std::string(PAKRUN_EXAMPLES_DIR) + "/" + strName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CRecordedAlerts : public IAlerts {
public:
    void ShowAlert(const msg::Message& text, EAlertIcon) override { m_strAlerts += msg::Compose(text) + "\n"; }
    std::string m_strAlerts;
};

// A device that returns every byte written to it at once.
class CEchoPort : public ICommPort {
public:
    void OpenPort(const std::string&) override { m_bOpen = true; }
    void ClosePort() override { m_bOpen = false; }
    bool IsOpen() const override { return m_bOpen; }
    std::string DeviceName() const override { return "echo"; }
    int InBufferCount() override { return static_cast<int>(m_input.size()); }
    int OutBufferCount() override { return 0; }
    int ReadBytes(unsigned char* pDst, int n) override
    {
        int nRead = 0;
        for (; nRead < n && !m_input.empty(); ++nRead) {
            pDst[nRead] = m_input.front();
            m_input.pop_front();
        }
        return nRead;
    }
    void WriteBytes(const unsigned char* pData, int nLength) override { m_input.insert(m_input.end(), pData, pData + nLength); }
    void DiscardInput() override { m_input.clear(); }
    void SetModemLine(EModemLine, bool) override {}
    void SetBreak(bool) override {}

protected:
    std::deque<unsigned char> m_input;

private:
    bool m_bOpen = false;
};

// A board that sends its banner when DTR rises after a reset, and notes each line it sees.
class CResetBoardPort : public CEchoPort {
public:
    void SetModemLine(EModemLine eLine, bool bOn) override
    {
        m_strControls += std::string(eLine == EModemLine::Dtr ? "DTR" : "RTS") + (bOn ? "1 " : "0 ");
        if (eLine == EModemLine::Dtr && bOn && m_bInReset) {
            const std::string strBanner = "\r\nREADY\r\n";
            m_input.insert(m_input.end(), strBanner.begin(), strBanner.end());
        }
        m_bInReset = eLine == EModemLine::Dtr && !bOn;
    }
    void SetBreak(bool bOn) override { m_strControls += bOn ? "BREAK1 " : "BREAK0 "; }

    std::string m_strControls;

private:
    bool m_bInReset = false;
};

// Fires a started wait timer at the next pump.
class CInstantHost : public IRunHost {
public:
    void PumpOneMessage() override
    {
        std::function<void()> fnExpired;
        fnExpired.swap(m_fnExpired);
        if (fnExpired)
            fnExpired();
    }
    void StartWaitTimer(unsigned int, std::function<void()> fnExpired) override { m_fnExpired = std::move(fnExpired); }
    void KillWaitTimer() override { m_fnExpired = nullptr; }
    std::string GetTitle() const override { return "loopback.txt"; }

private:
    std::function<void()> m_fnExpired;
};

bool EndsEveryLineWithCrLf(const std::string& strText)
{
    if (strText.size() < 2 || strText.compare(strText.size() - 2, 2, "\r\n") != 0)
        return false;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        const bool bCrLf = strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n';
        if (strText[i] == '\n' ? (i == 0 || strText[i - 1] != '\r') : (strText[i] == '\r' && !bCrLf))
            return false;
    }
    return true;
}

class ExampleScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleScripts, PassTheChecksOfARun)
{
    const std::string strText = ReadExample(GetParam());
    ASSERT_FALSE(strText.empty());
    EXPECT_TRUE(EndsEveryLineWithCrLf(strText));
    CTextLines text(strText);
    CScript script(text);
    const std::optional<ScriptError> error = script.PrepareRun();
    ASSERT_FALSE(error) << msg::Compose(error->text);
    for (int nLine = script.m_nBodyLine; nLine < script.GetLineCount(); ++nLine) {
        std::string strLine;
        script.GetScriptLine(nLine, strLine);
        const Expected<BodyCommand> cmd = script.ParseBodyLine(strLine, nLine);
        ASSERT_TRUE(cmd) << "line " << nLine + 1 << ": " << msg::Compose(cmd.Error().text);
        EXPECT_NE(cmd->eKind, EBodyCommand::Unknown) << "line " << nLine + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScripts,
                         ::testing::Values("dtr_reset.txt", "loopback.txt", "modbus_crc.txt", "modbus_read.txt", "polling.txt",
                                           "soak.txt", "startup_message.txt", "stx_etx_ack.txt"),
                         [](const auto& info) {
                             std::string strName = info.param;
                             return strName.substr(0, strName.find('.'));
                         });

std::size_t CountOf(const std::string& strText, const std::string& strWhat)
{
    std::size_t nCount = 0;
    for (std::size_t nAt = strText.find(strWhat); nAt != std::string::npos; nAt = strText.find(strWhat, nAt + 1))
        ++nCount;
    return nCount;
}

TEST(ExampleScripts, LoopbackRunsToItsEndOnAnEchoingDevice)
{
    CTextLines text(ReadExample("loopback.txt"));
    CRecordedAlerts alerts;
    CScript script(text);
    ASSERT_FALSE(script.PrepareRun());
    CEchoPort port;
    CInstantHost host;
    std::string strLog;
    CRunEngine engine(script, port, host, alerts, strLog);

    EXPECT_EQ(engine.RunBody().eEnd, ERunEnd::Finished);
    EXPECT_EQ(alerts.m_strAlerts, "");
    EXPECT_EQ(CountOf(strLog, ">RECEIVE"), 4u);
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 3u);
    EXPECT_EQ(CountOf(strLog, "CANCELED"), 0u);
    EXPECT_NE(strLog.find(">WAIT  100\r\n\t<< 12 byte(s) received.\r\n"), std::string::npos);
    // Ends with the empty bare receive and the end entry (its 19-character stamp, CR LF).
    const std::string strEnd = ">RECEIVE\r\n\t<< 0 byte(s) received.\r\n>END  at ";
    const std::size_t nTail = strLog.rfind(">RECEIVE\r\n");
    ASSERT_NE(nTail, std::string::npos);
    EXPECT_EQ(strLog.substr(nTail, strEnd.size()), strEnd);
    EXPECT_EQ(strLog.size(), nTail + strEnd.size() + 19 + 2);
}

TEST(ExampleScripts, ModbusRequestCarriesItsCrcAndComesBack)
{
    CTextLines text(ReadExample("modbus_crc.txt"));
    CRecordedAlerts alerts;
    CScript script(text);
    ASSERT_FALSE(script.PrepareRun());
    EXPECT_EQ(script.m_nHeaderTimeout, 1000u);
    CEchoPort port;
    CInstantHost host;
    std::string strLog;
    CRunEngine engine(script, port, host, alerts, strLog);

    EXPECT_EQ(engine.RunBody().eEnd, ERunEnd::Finished);
    EXPECT_EQ(alerts.m_strAlerts, "");
    EXPECT_NE(strLog.find("0000 ; 01 03 00 00 00 02 C4 0B "), std::string::npos);
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 1u);
}

TEST(ExampleScripts, SoakRunsItsThousandPassesOnAnEchoingDevice)
{
    CTextLines text(ReadExample("soak.txt"));
    CRecordedAlerts alerts;
    CScript script(text);
    ASSERT_FALSE(script.CheckBeforeRun());
    CEchoPort port;
    CInstantHost host;
    std::string strLog;
    CRunEngine engine(script, port, host, alerts, strLog);

    EXPECT_EQ(engine.RunBody().eEnd, ERunEnd::Finished);
    EXPECT_EQ(alerts.m_strAlerts, "");
    EXPECT_EQ(CountOf(strLog, "\r\n>REPEAT  "), 1000u);
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 1000u);
    EXPECT_NE(strLog.find("\r\n>REPEAT  1000/1000\r\n>SEND[0]\r\n"), std::string::npos);
    EXPECT_NE(strLog.find(">END  at "), std::string::npos);
}

TEST(ExampleScripts, DtrResetPulsesTheLineAndMeetsTheBanner)
{
    CTextLines text(ReadExample("dtr_reset.txt"));
    CRecordedAlerts alerts;
    CScript script(text);
    ASSERT_FALSE(script.CheckBeforeRun());
    CResetBoardPort port;
    CInstantHost host;
    std::string strLog;
    CRunEngine engine(script, port, host, alerts, strLog);

    EXPECT_EQ(engine.RunBody(1).eEnd, ERunEnd::Finished);
    EXPECT_EQ(alerts.m_strAlerts, "");
    EXPECT_EQ(port.m_strControls, "DTR0 DTR1 BREAK1 BREAK0 ");
    EXPECT_NE(strLog.find(">DTR  0\r\n>WAIT  100\r\n\t<< 0 byte(s) received.\r\n>DTR  1\r\n>RECEIVE[0]\r\n"
                          "\t<< 9 byte(s) received. Status:OK\r\n"),
              std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find(">BREAK  250\r\n>END  at "), std::string::npos);

    // The check of a script kept to the specified language refuses the first extension.
    script.m_bStrict = true;
    const std::optional<ScriptError> strict = script.CheckBeforeRun();
    ASSERT_TRUE(strict);
    EXPECT_EQ(msg::Compose(strict->text), msg::Compose(msg::StrictRefusal("$Timeout")));
}

} // namespace
} // namespace pakrun
