// Feeds arbitrary bytes to the hex dump and to the result log's entry writers, and aborts
// when a promise of theirs is broken: every line ends with CR LF and holds no control byte
// but TAB; a dump's offsets count its lines and its hex cells spell the bytes; a dump made
// in pieces is the dump made at once; every count line is followed by the bytes it counts.

#include "FuzzCheck.h"
#include "log/HexDump.h"
#include "log/ResultLog.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace pakrun;
using namespace pakrun::fuzz;

void CheckDump(const std::string& strData, const char* pszPrefix, std::size_t nPiece)
{
    const auto* pData = reinterpret_cast<const unsigned char*>(strData.data());
    const int nCount = static_cast<int>(strData.size());
    std::string strDump;
    HexDump(pData, nCount, strDump, pszPrefix);

    const std::string strPrefix = pszPrefix != nullptr ? pszPrefix : "";
    const std::vector<std::string> lines = RequireLogLines(strDump);
    Require(lines.size() == (strData.size() + 15) / 16);
    std::string bytes;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        unsigned long nOffset = 0;
        Require(ParseDumpLine(lines[k], strPrefix, bytes, nOffset));
        Require(nOffset == 16 * k);
        Require(bytes.size() == std::min(strData.size(), 16 * (k + 1)));
    }
    Require(bytes == strData);

    CHexDumper dumper(pData, nCount, pszPrefix);
    std::string strJoined;
    while (dumper.AppendLines(nPiece, strJoined) > 0) {
    }
    Require(strJoined == strDump);
}

/// One receive or drain result as written, with the bytes its dump must show.
struct Counted {
    int nCount;         ///< the count on its line
    std::string bytes;  ///< what the dump under it shows
};

/// Writes random entries; returns the counted entries in order.
std::vector<Counted> WriteEntries(FuzzedDataProvider& fdp, CResultLog& log)
{
    std::vector<Counted> counted;
    log.LogStart("fuzz.txt", "9600,n,8,1", "2003-03-05 14:07:09");
    const EReceiveStatus statuses[] = {EReceiveStatus::Ok, EReceiveStatus::Canceled, EReceiveStatus::Timeout,
                                       EReceiveStatus::LineLost};
    while (fdp.remaining_bytes() > 0) {
        const std::string bytes = fdp.ConsumeRandomLengthString(300);
        const auto* pBytes = reinterpret_cast<const unsigned char*>(bytes.data());
        const int nBytes = static_cast<int>(bytes.size());
        switch (fdp.ConsumeIntegralInRange(0, 7)) {
        case 0: log.LogSend(fdp.ConsumeIntegralInRange(0, 255), pBytes, nBytes); break;
        case 1: log.LogReceivePacket(fdp.ConsumeIntegralInRange(0, 255)); break;
        case 2: log.LogReceiveCount(fdp.ConsumeIntegral<int>()); break;
        case 3: log.LogReceiveBare(); break;
        case 4:
            log.LogReceiveResult(pBytes, nBytes, fdp.PickValueInArray(statuses));
            counted.push_back({nBytes, bytes});
            break;
        case 5: log.LogWait(fdp.ConsumeIntegral<unsigned int>()); break;
        case 6: {
            // A drain whose read may have come short of the count.
            const int nRead = fdp.ConsumeIntegralInRange(0, nBytes);
            const int nWaiting = nBytes;
            if (fdp.ConsumeBool())
                log.LogDrainResult(nWaiting, pBytes, nRead, fdp.PickValueInArray(statuses));
            else
                log.LogDrainResult(nWaiting, pBytes, nRead);
            counted.push_back({nWaiting, bytes.substr(0, static_cast<std::size_t>(nRead))});
            break;
        }
        default: log.LogEnd("2003-03-05 14:07:10"); break;
        }
    }
    return counted;
}

/// Every count line "\t<< N byte(s) received." comes with N in order, followed (when it
/// dumps anything) by a tab dash line, the dump of its bytes and a tab dash line.
void CheckCountedEntries(const std::vector<std::string>& lines, const std::vector<Counted>& counted)
{
    const std::string strTabDash = "\t" + std::string(78, '-');
    std::size_t nNext = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].compare(0, 4, "\t<< ") != 0)
            continue;
        Require(nNext < counted.size());
        const Counted& entry = counted[nNext++];
        const std::string strCount = std::to_string(entry.nCount) + " byte(s) received.";
        Require(lines[k].compare(4, strCount.size(), strCount) == 0);
        if (entry.bytes.empty())
            continue;
        Require(k + 1 < lines.size() && lines[k + 1] == strTabDash);
        std::string bytes;
        std::size_t j = k + 2;
        for (unsigned long nOffset = 0; j < lines.size() && lines[j] != strTabDash; ++j)
            Require(ParseDumpLine(lines[j], "\t", bytes, nOffset));
        Require(j < lines.size());
        Require(bytes == entry.bytes);
        k = j;
    }
    Require(nNext == counted.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider fdp(pData, nSize);
    const char* const prefixes[] = {nullptr, "", "\t", "> "};
    const char* pszPrefix = fdp.PickValueInArray(prefixes);
    const std::size_t nPiece = fdp.ConsumeIntegralInRange<std::size_t>(1, 8);
    const std::string strData = fdp.ConsumeRandomLengthString(4096);
    CheckDump(strData, pszPrefix, nPiece);

    CPlainLogSink sink;
    CResultLog log(sink);
    const std::vector<Counted> counted = WriteEntries(fdp, log);
    CheckCountedEntries(RequireLogLines(sink.m_strText), counted);
    return 0;
}
