// Feeds arbitrary bytes to the Telnet decoder of rfc2217:// and its commands to the option
// negotiation, as a hostile server would send them. The decoder must give the same data,
// commands and refusal wherever the stream is cut, and no subnegotiation past its bound; the
// negotiation must answer with well-formed commands, refuse an option at most once, and stop
// answering past its bound. Two negotiations that talk to each other must come to rest, and
// escaped data must decode back to itself.

#include "FuzzCheck.h"
#include "serial/TelnetCodec.h"
#include "serial/TelnetOptions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace pakrun::fuzz;
using namespace pakrun::telnet;

struct Decoded {
    std::string strData;
    std::vector<TelnetCommand> commands;
    bool bTaken = true;
};

bool SameCommands(const std::vector<TelnetCommand>& a, const std::vector<TelnetCommand>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TelnetCommand& x, const TelnetCommand& y) {
        return x.byVerb == y.byVerb && x.byOption == y.byOption && x.strPayload == y.strPayload;
    });
}

/// Decodes strStream in the pieces that the cut points give.
Decoded Decode(const std::string& strStream, const std::vector<std::size_t>& cuts)
{
    CTelnetDecoder decoder;
    Decoded out;
    const auto Keep = [&](const TelnetCommand& command) {
        Require(command.strPayload.size() <= CTelnetDecoder::kMaxSubnegotiation);
        Require(command.byVerb == SB || (command.byVerb >= WILL && command.byVerb <= DONT));
        out.commands.push_back(command);
        return true;
    };
    std::size_t nStart = 0;
    for (const std::size_t nCut : cuts) {
        const std::size_t nEnd = std::min(std::max(nCut, nStart), strStream.size());
        out.bTaken = decoder.Feed(strStream.data() + nStart, nEnd - nStart, out.strData, Keep) && out.bTaken;
        nStart = nEnd;
    }
    out.bTaken = decoder.Feed(strStream.data() + nStart, strStream.size() - nStart, out.strData, Keep) && out.bTaken;
    Require(out.bTaken == !decoder.IsOverlong());
    return out;
}

void CheckCutsChangeNothing(const std::string& strStream, const std::vector<std::size_t>& cuts)
{
    const Decoded whole = Decode(strStream, {});
    const Decoded pieces = Decode(strStream, cuts);
    Require(whole.strData == pieces.strData);
    Require(SameCommands(whole.commands, pieces.commands));
    Require(whole.bTaken == pieces.bTaken);
    Require(whole.strData.size() <= strStream.size());
}

CTelnetOptions ClientOptions()
{
    return CTelnetOptions({static_cast<char>(kOptBinary), static_cast<char>(kOptSuppressGoAhead),
                           static_cast<char>(kOptComPort)},
                          {static_cast<char>(kOptBinary), static_cast<char>(kOptSuppressGoAhead)});
}

/// Hands the decoded negotiations to a client's options and checks every answer.
void CheckAnswers(const std::vector<TelnetCommand>& commands)
{
    CTelnetOptions options = ClientOptions();
    std::map<std::pair<unsigned char, unsigned char>, int> refusals;  ///< by verb and option
    std::string strAnswer;
    int nTaken = 0;
    bool bRefused = false;
    for (const TelnetCommand& command : commands) {
        if (command.byVerb == SB)
            continue;
        const bool bTaken = options.OnNegotiation(command.byVerb, command.byOption, strAnswer);
        Require(!bRefused || !bTaken);  // refused once, refused for good
        if (!bTaken) {
            bRefused = true;
            Require(nTaken == CTelnetOptions::kMaxNegotiations && strAnswer.empty());
            continue;
        }
        ++nTaken;
        if (strAnswer.empty())
            continue;
        const auto byVerb = static_cast<unsigned char>(strAnswer[1]);
        const auto byOption = static_cast<unsigned char>(strAnswer[2]);
        Require(strAnswer.size() == 3 && static_cast<unsigned char>(strAnswer[0]) == IAC);
        Require(byOption == command.byOption && byVerb >= WILL && byVerb <= DONT);
        // A WILL is answered by DO or DONT, a DO by WILL or WONT, and so on.
        const bool bAboutUs = command.byVerb == DO || command.byVerb == DONT;
        Require(bAboutUs ? (byVerb == WILL || byVerb == WONT) : (byVerb == DO || byVerb == DONT));
        if ((byVerb == WONT || byVerb == DONT) && (command.byVerb == WILL || command.byVerb == DO))
            Require(++refusals[{byVerb, byOption}] <= 1);
    }
}

/// Two negotiations that ask for options and answer each other must come to rest long
/// before either refuses the other.
void CheckTwoComeToRest(FuzzedDataProvider& fdp)
{
    CTelnetOptions a = ClientOptions();
    CTelnetOptions b({static_cast<char>(kOptBinary), static_cast<char>(kOptSuppressGoAhead)},
                     {static_cast<char>(kOptBinary), static_cast<char>(kOptComPort)});
    std::vector<std::string> toA;
    std::vector<std::string> toB;
    for (int i = fdp.ConsumeIntegralInRange(0, 8); i > 0; --i) {
        const auto byOption = fdp.ConsumeIntegral<unsigned char>();
        const ESide side = fdp.ConsumeBool() ? ESide::Us : ESide::Them;
        const bool bFromA = fdp.ConsumeBool();
        std::string strRequest = (bFromA ? a : b).Ask(side, byOption);
        if (!strRequest.empty())
            (bFromA ? toB : toA).push_back(std::move(strRequest));
    }
    std::string strAnswer;
    int nExchanged = 0;
    while (!toA.empty() || !toB.empty()) {
        Require(++nExchanged < 64);
        for (auto [pTo, pFrom, pReplies] : {std::make_tuple(&a, &toA, &toB), std::make_tuple(&b, &toB, &toA)}) {
            if (pFrom->empty())
                continue;
            const std::string strCommand = pFrom->front();
            pFrom->erase(pFrom->begin());
            Require(pTo->OnNegotiation(static_cast<unsigned char>(strCommand[1]), static_cast<unsigned char>(strCommand[2]),
                                       strAnswer));
            if (!strAnswer.empty())
                pReplies->push_back(strAnswer);
        }
    }
}

void CheckEscapesDecodeBack(const std::string& strBytes)
{
    const auto* pBytes = reinterpret_cast<const unsigned char*>(strBytes.data());
    const std::string strEscaped = EscapeData(pBytes, strBytes.size());
    const Decoded data = Decode(strEscaped, {strEscaped.size() / 2});
    Require(data.strData == strBytes && data.commands.empty() && data.bTaken);
    std::size_t nLast = 0;
    for (std::size_t nPrefix = 0; nPrefix <= strEscaped.size(); ++nPrefix) {
        const std::size_t nData = EscapedDataLength(strEscaped, nPrefix);
        Require(nData >= nLast && nData <= nPrefix);
        nLast = nData;
    }
    Require(nLast == strBytes.size());
    const std::string strPayload = strBytes.substr(0, CTelnetDecoder::kMaxSubnegotiation);
    const Decoded sub = Decode(Subnegotiation(kOptComPort, strPayload), {});
    Require(sub.bTaken && sub.strData.empty() && sub.commands.size() == 1);
    Require(sub.commands[0].byVerb == SB && sub.commands[0].byOption == kOptComPort && sub.commands[0].strPayload == strPayload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider fdp(pData, nSize);
    std::vector<std::size_t> cuts;
    for (int i = fdp.ConsumeIntegralInRange(0, 6); i > 0; --i)
        cuts.push_back(fdp.ConsumeIntegralInRange<std::size_t>(0, nSize));
    std::sort(cuts.begin(), cuts.end());
    CheckTwoComeToRest(fdp);
    const std::string strStream = fdp.ConsumeRemainingBytesAsString();
    CheckCutsChangeNothing(strStream, cuts);
    CheckAnswers(Decode(strStream, {}).commands);
    CheckEscapesDecodeBack(strStream);
    return 0;
}
