// Feeds arbitrary bytes to the saved-log reader of replay://, which must refuse or read them
// without fault, and reads back random sessions that the log writer wrote: the reader must
// give back every send and every received byte, from CR LF text and from the same text with
// LF line ends.

#include "FuzzCheck.h"
#include "log/LogReader.h"
#include "log/ResultLog.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

using namespace pakrun;
using namespace pakrun::fuzz;

const unsigned char* Bytes(const std::string& str)
{
    return reinterpret_cast<const unsigned char*>(str.data());
}

int Length(const std::string& str)
{
    return static_cast<int>(str.size());
}

/// Writes a random session; expected gets what reading it back must give.
std::string WriteSession(FuzzedDataProvider& fdp, RecordedRun& expected)
{
    CPlainLogSink sink;
    CResultLog log(sink);
    log.LogStart("fuzz.txt", "9600,n,8,1", "2003-03-05 14:07:09");
    expected.strSettings = "9600,n,8,1";
    int nPacket = 0;
    while (fdp.remaining_bytes() > 0) {
        const std::string bytes = fdp.ConsumeRandomLengthString(300);
        std::string& strReceived = expected.sends.empty() ? expected.strReceivedFirst
                                                          : expected.sends.back().strReceivedAfter;
        switch (fdp.ConsumeIntegralInRange(0, 3)) {
        case 0:
            if (bytes.empty())
                break;
            log.LogSend(nPacket, Bytes(bytes), Length(bytes));
            expected.sends.push_back({nPacket++, 0, bytes, {}});
            break;
        case 1:
            log.LogReceivePacket(0);
            log.LogReceiveResult(Bytes(bytes), Length(bytes), EReceiveStatus::Ok);
            strReceived += bytes;
            break;
        case 2:
            log.LogReceiveBare();
            log.LogDrainResult(Length(bytes), Bytes(bytes), Length(bytes));
            strReceived += bytes;
            break;
        default:
            log.LogWait(10);
            log.LogDrainResult(Length(bytes), Bytes(bytes), Length(bytes), EReceiveStatus::Canceled);
            strReceived += bytes;
            break;
        }
    }
    return sink.m_strText;
}

void RequireReadBack(const std::string& strText, const RecordedRun& expected)
{
    msg::Message error;
    const auto run = ReadRunLog(strText, error);
    Require(run.has_value());
    Require(run->strSettings == expected.strSettings);
    Require(run->strReceivedFirst == expected.strReceivedFirst);
    Require(run->sends.size() == expected.sends.size());
    for (std::size_t i = 0; i < expected.sends.size(); ++i) {
        Require(run->sends[i].nPacket == expected.sends[i].nPacket);
        Require(run->sends[i].strSent == expected.sends[i].strSent);
        Require(run->sends[i].strReceivedAfter == expected.sends[i].strReceivedAfter);
    }
}

std::string WithLfBreaks(const std::string& strText)
{
    std::string strOut;
    for (std::size_t i = 0; i < strText.size(); ++i)
        if (!(strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n'))
            strOut += strText[i];
    return strOut;
}

/// A refusal names the line it stopped at: "N 行目: what".
bool IsLineMessage(const std::string& strError)
{
    const std::string strMark = " 行目: ";
    const std::size_t nMark = strError.find(strMark);
    if (nMark == 0 || nMark == std::string::npos || nMark + strMark.size() == strError.size())
        return false;
    for (std::size_t i = 0; i < nMark; ++i)
        if (strError[i] < '0' || strError[i] > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    msg::Message error;
    const std::string strRaw(reinterpret_cast<const char*>(pData), nSize);
    if (!ReadRunLog(strRaw, error))
        Require(IsLineMessage(msg::Compose(error)));

    FuzzedDataProvider fdp(pData, nSize);
    RecordedRun expected;
    const std::string strLog = WriteSession(fdp, expected);
    RequireReadBack(strLog, expected);
    RequireReadBack(WithLfBreaks(strLog), expected);
    return 0;
}
