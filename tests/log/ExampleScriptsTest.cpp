// The scripts in examples/ pass the checks of a run, and loopback.txt runs to its end on a
// device that echoes every byte, each receive finding what was sent before it.

#include "FakeRun.h"
#include "run/RunEngine.h"
#include "script/Script.h"
#include "script/TextLines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace pakrun {
namespace {

// Reads in binary so CR LF stays as written; a file that cannot be opened yields empty text.
std::string ReadExample(const std::string& strName)
{
    std::ifstream file(std::string(PAKRUN_EXAMPLES_DIR) + "/" + strName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// An example script on a device that echoes every byte, with the engine's fakes around it.
struct CEchoRun : test::CRunRig {
    // With echo on, every byte the script sends comes back as received data for the receives after
    // it.
    explicit CEchoRun(const std::string& strName) : CRunRig(ReadExample(strName)) { m_port.m_bEcho = true; }
    /// Runs the body, which has passed the checks; true when it ran to its end with no box.
    bool RunsToItsEnd()
    {
        const RunOutcome outcome = m_engine.RunBody();
        // The streamed message is evaluated only when the check fails, so front() is reached only
        // when a box was shown.
        EXPECT_TRUE(m_alerts.m_shown.empty()) << m_alerts.m_shown.front().first;
        return outcome.eEnd == ERunEnd::Finished;
    }
    const std::string& Log() const { return m_strPending; }
};

// True only when the text ends with CR LF, every LF has a CR before it and every CR has an LF
// after it; "a\r\nb\n" fails at the lone LF, "a\rb\r\n" at the lone CR.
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
    // Every body line must parse to a known command; nLine + 1 gives the one-based line in the
    // message.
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
                             // Keeps the name up to its first dot, "dtr_reset.txt" giving
                             // "dtr_reset", since a test name cannot hold a dot.
                             std::string strName = info.param;
                             return strName.substr(0, strName.find('.'));
                         });

std::size_t CountOf(const std::string& strText, const std::string& strWhat)
{
    std::size_t nCount = 0;
    // Searching on from nAt + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t nAt = strText.find(strWhat); nAt != std::string::npos; nAt = strText.find(strWhat, nAt + 1))
        ++nCount;
    return nCount;
}

TEST(ExampleScripts, LoopbackRunsToItsEndOnAnEchoingDevice)
{
    CEchoRun rig("loopback.txt");
    ASSERT_FALSE(rig.m_script.PrepareRun());
    EXPECT_TRUE(rig.RunsToItsEnd());
    const std::string& strLog = rig.Log();
    EXPECT_EQ(CountOf(strLog, ">RECEIVE"), 4u);
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 3u);
    EXPECT_EQ(CountOf(strLog, "CANCELED"), 0u);
    // The 12 bytes that arrived during the pause are logged under the WAIT entry.
    EXPECT_NE(strLog.find(">WAIT  100\r\n\t<< 12 byte(s) received.\r\n"), std::string::npos);
    // Ends with the empty bare receive and the end entry (its 19-character stamp, CR LF).
    const std::string strEnd = ">RECEIVE\r\n\t<< 0 byte(s) received.\r\n>END  at ";
    // A bare receive has no argument, so this text matches only it and not ">RECEIVE[0]" or
    // ">RECEIVE 2".
    const std::size_t nTail = strLog.rfind(">RECEIVE\r\n");
    ASSERT_NE(nTail, std::string::npos);
    EXPECT_EQ(strLog.substr(nTail, strEnd.size()), strEnd);
    EXPECT_EQ(strLog.size(), nTail + strEnd.size() + 19 + 2);
}

TEST(ExampleScripts, ModbusRequestCarriesItsCrcAndComesBack)
{
    CEchoRun rig("modbus_crc.txt");
    ASSERT_FALSE(rig.m_script.PrepareRun());
    // PrepareRun has read the header's time-out of 1000 ms.
    EXPECT_EQ(rig.m_script.m_nHeaderTimeout, 1000u);
    EXPECT_TRUE(rig.RunsToItsEnd());
    const std::string& strLog = rig.Log();
    // The dump line at offset 0000 must hold all eight bytes of the request, its two CRC bytes
    // last.
    EXPECT_NE(strLog.find("0000 ; 01 03 00 00 00 02 C4 0B "), std::string::npos);
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 1u);
}

TEST(ExampleScripts, SoakRunsItsThousandPassesOnAnEchoingDevice)
{
    CEchoRun rig("soak.txt");
    ASSERT_FALSE(rig.m_script.CheckBeforeRun());
    EXPECT_TRUE(rig.RunsToItsEnd());
    const std::string& strLog = rig.Log();
    // One REPEAT entry per pass, each matched by one OK receive, and the last pass is numbered
    // 1000/1000.
    EXPECT_EQ(CountOf(strLog, "\r\n>REPEAT  "), 1000u);
    EXPECT_EQ(CountOf(strLog, " Status:OK\r\n"), 1000u);
    EXPECT_NE(strLog.find("\r\n>REPEAT  1000/1000\r\n>SEND[0]\r\n"), std::string::npos);
    EXPECT_NE(strLog.find(">END  at "), std::string::npos);
}

TEST(ExampleScripts, DtrResetPulsesTheLineAndMeetsTheBanner)
{
    CEchoRun rig("dtr_reset.txt");
    // A board that sends its banner when DTR rises after a reset.
    bool bInReset = false;
    // The banner comes only when DTR rises right after it fell; bInReset is set after the check,
    // so it reflects the previous call. DTR 0 sets it, then DTR 1 sends the 9 bytes the receive
    // logs.
    rig.m_port.m_fnOnModemLine = [&rig, &bInReset](EModemLine eLine, bool bOn) {
        if (eLine == EModemLine::Dtr && bOn && bInReset)
            rig.m_port.Arrive(test::Bytes{'\r', '\n', 'R', 'E', 'A', 'D', 'Y', '\r', '\n'});
        bInReset = eLine == EModemLine::Dtr && !bOn;
    };
    CScript& script = rig.m_script;
    ASSERT_FALSE(script.CheckBeforeRun());
    EXPECT_TRUE(rig.RunsToItsEnd());
    const std::string& strLog = rig.Log();
    std::string strControls;
    for (const std::string& strControl : rig.m_port.m_controls)
        strControls += strControl.substr(0, strControl.find(" @")) + ", ";
    EXPECT_EQ(strControls, "DTR 0, DTR 1, BREAK 1, BREAK 0, ");
    EXPECT_NE(strLog.find(">DTR  0\r\n>WAIT  100\r\n\t<< 0 byte(s) received.\r\n>DTR  1\r\n>RECEIVE[0]\r\n"
                          "\t<< 9 byte(s) received. Status:OK\r\n"),
              std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find(">BREAK  250\r\n>END  at "), std::string::npos);

    // The check of a script kept to the specified language refuses the first extension.
    script.m_bStrict = true;
    // With m_bStrict set, the same script is refused at its $Timeout line.
    const std::optional<ScriptError> strict = script.CheckBeforeRun();
    ASSERT_TRUE(strict);
    EXPECT_EQ(msg::Compose(strict->text), msg::Compose(msg::StrictRefusal("$Timeout")));
}

} // namespace
} // namespace pakrun
