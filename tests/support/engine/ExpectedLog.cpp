/*
 * Builds expected log text by driving a CResultLog with the same calls a run makes, so expected
 * and actual text come from one formatter; each builder call appends to m_strText and returns
 * *this for chaining. Time stamps are written as a fixed mask, and MaskTimeStamps turns a real
 * log's stamps into that mask so the two texts compare equal.
 */
#include "ExpectedLog.h"

#include <cctype>

namespace pakrun::test {

namespace {
constexpr const char* kMask = "####-##-## ##:##:##";
} // namespace

CExpectedLog::CExpectedLog(const std::string& strSettings, const std::string& strTitle)
{
    m_log.LogStart(strTitle, strSettings, kMask);
}

CExpectedLog& CExpectedLog::Send(int n, const Bytes& bytes)
{
    m_log.LogSend(n, bytes.data(), static_cast<int>(bytes.size()));
    return *this;
}

CExpectedLog& CExpectedLog::Result(const Bytes& bytes, EReceiveStatus eStatus, std::optional<ByteTimes> times)
{
    m_log.LogReceiveResult(bytes.data(), static_cast<int>(bytes.size()), eStatus, times);
    return *this;
}

CExpectedLog& CExpectedLog::Drain(const Bytes& bytes, std::optional<EReceiveStatus> status)
{
    const int n = static_cast<int>(bytes.size());
    m_log.LogDrainResult(n, bytes.data(), n, status);
    return *this;
}

CExpectedLog& CExpectedLog::End()
{
    m_log.LogEnd(kMask);
    return *this;
}

// Header {"A"} and body {"B"} give "#Pakrun\r\nA\r\n>START\r\nB": no break after the last line.
// BodyLine's 2 counts the signature and >START.
std::string MakeScript(const std::vector<std::string>& header, const std::vector<std::string>& body)
{
    std::string strText = "#Pakrun\r\n";
    for (const std::string& strLine : header)
        strText += strLine + "\r\n";
    strText += ">START";
    for (const std::string& strLine : body)
        strText += "\r\n" + strLine;
    return strText;
}

std::string MaskTimeStamps(const std::string& strLog)
{
    // '9' stands for a digit; every other character must match as it is.
    static const std::string strShape = "9999-99-99 99:99:99";
    // Compares the 19 characters from nPos with strShape; the loop below keeps them inside strLog.
    auto matchesAt = [&](size_t nPos) {
        for (size_t i = 0; i < strShape.size(); ++i) {
            const char ch = strLog[nPos + i];
            if (strShape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(ch)) : ch != strShape[i])
                return false;
        }
        return true;
    };
    std::string strMasked = strLog;
    // Matching reads the original text while replacing in the copy; mask and shape are both 19
    // characters long, so positions in the two stay aligned.
    for (size_t nPos = 0; nPos + strShape.size() <= strLog.size(); ++nPos) {
        if (matchesAt(nPos))
            strMasked.replace(nPos, strShape.size(), kMask);
    }
    return strMasked;
}

// Each value is truncated to a byte, so Range(254, 3) gives FE FF 00.
Bytes Range(int nFirst, int nCount)
{
    Bytes bytes(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(nFirst + i);
    return bytes;
}

std::string ExampleRunLog()
{
    // Rows of 78 stars frame the settings block and rows of 78 dashes frame each hex dump.
    const std::string strStars(78, '*');
    const std::string strDashes(78, '-');
    // "実行結果" in CP932
    const std::string strTitle = "Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ test.txt ]";
    return
        strTitle + "\r\n"
        "\r\n" +
        strStars + "\r\n"
        " $Setting \"9600,n,8,1\"\r\n" +
        strStars + "\r\n"
        "\r\n"
        ">START  at ####-##-## ##:##:##\r\n"
        ">SEND[0]\r\n" +
        strDashes + "\r\n"
        "0000 ; 02 41 42 03                                      : .AB.\r\n" +
        strDashes + "\r\n"
        ">WAIT  100\r\n"
        "\t<< 1 byte(s) received.\r\n"
        "\t" + strDashes + "\r\n"
        "\t0000 ; 06                                               : .\r\n"
        "\t" + strDashes + "\r\n"
        ">RECEIVE 3\r\n"
        "\t<< 3 byte(s) received. Status:OK\r\n"
        "\t" + strDashes + "\r\n"
        "\t0000 ; 02 31 03                                         : .1.\r\n"
        "\t" + strDashes + "\r\n"
        ">RECEIVE\r\n"
        "\t<< 0 byte(s) received.\r\n"
        ">END  at ####-##-## ##:##:##\r\n";
}

} // namespace pakrun::test
