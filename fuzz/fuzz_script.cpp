// Feeds arbitrary bytes as a script to the checks of a run, then every body line to the body
// parsers, and aborts when a promise of theirs is broken: an error on the line being read (or
// on none) for each failure, nothing selected in the text, a packet table that holds exactly the packets defined, and parsed packet numbers
// that exist. The same bytes also go through the span replacement and the field splitting,
// compared with plain step-by-step versions of them.

#include "script/Script.h"
#include "script/ScriptScan.h"
#include "script/TextFields.h"
#include "script/TextLines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace pakrun;

class CCountingPump : public IPump {
public:
    void PumpOneMessage() override { ++m_nCalls; }
    int m_nCalls = 0;
};

void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

/// After a successful scan packets 0 to m_nLastPacket hold bytes and the rest are empty;
/// after a failed one the whole table is empty.
void CheckTable(const CScript& script, bool bReady)
{
    Require(script.m_nLastPacket >= -1 && script.m_nLastPacket < kMaxPackets);
    for (int k = 0; k < kMaxPackets; ++k) {
        const PacketDef& packet = script.m_packets[static_cast<std::size_t>(k)];
        if (bReady && k <= script.m_nLastPacket)
            Require(packet.pData != nullptr && packet.nLength >= 1);
        else
            Require(packet.pData == nullptr && packet.nLength == 0);
    }
}

void CheckBodyLine(const CScript& script, int nLine)
{
    std::string strLine;
    script.GetScriptLine(nLine, strLine);
    Require(!strLine.empty());
    const Expected<BodyCommand> parsed = script.ParseBodyLine(strLine, nLine);
    if (!parsed) {
        Require(parsed.Error().nLine == nLine && *parsed.Error().text.pszTemplate != '\0');
        return;
    }
    const BodyCommand& cmd = *parsed;
    const bool bPacket = cmd.eKind == EBodyCommand::Send
                         || (cmd.eKind == EBodyCommand::Receive && cmd.bPacket);
    if (bPacket)
        Require(cmd.n >= 0 && cmd.n <= script.m_nLastPacket);
    if (cmd.eKind == EBodyCommand::Receive)
        Require(cmd.n >= 0);
}

/// Span replacement done literally: replace in place, search on after the inserted text.
int ReplaceSpansStepwise(std::string& strTarget, const std::string& strRepl,
                         const std::string& strLeft, const std::string& strRight)
{
    if (strTarget.empty() || strLeft.empty())
        return -1;
    int nCount = 0;
    std::size_t nStart = 0;
    for (;;) {
        std::size_t nSpan = 0;
        std::size_t nEnd = 0;
        if (strRight.empty()) {
            nSpan = strTarget.find(strLeft, nStart);
            if (nSpan == std::string::npos)
                break;
            nEnd = nSpan + strLeft.size();
        } else if (strLeft == strRight) {
            nSpan = strTarget.find(strLeft, nStart);
            if (nSpan == std::string::npos)
                break;
            const std::size_t q = strTarget.find(strRight, nSpan + 1);
            if (q == std::string::npos)
                break;
            nEnd = q + strRight.size();
        } else {
            const std::size_t q = strTarget.find(strRight, nStart);
            if (q == std::string::npos)
                break;
            if (strTarget.find(strLeft, q) == q) {
                nSpan = q;
            } else {
                const int p = FindLast(strTarget, strLeft, static_cast<int>(q));
                if (p < 0 || static_cast<std::size_t>(p) < nStart) {
                    nStart = q + 1;
                    continue;
                }
                nSpan = static_cast<std::size_t>(p);
            }
            nEnd = q + strRight.size();
        }
        strTarget = strTarget.substr(0, nSpan) + strRepl + strTarget.substr(nEnd);
        nStart = nSpan + strRepl.size();
        ++nCount;
    }
    return nCount;
}

void CheckTextFields(const std::string& strInput)
{
    const char* const delimiters[][3] = {
        {"\"\"", "\"", "\""}, {"_", "(", ")"}, {"XX", "X", ""}, {"", "ab", "b"}, {"[]", "[[", "]"},
    };
    for (const auto& d : delimiters) {
        std::string strFast = strInput;
        std::string strStepwise = strInput;
        Require(ReplaceSpans(strFast, d[0], d[1], d[2]) == ReplaceSpansStepwise(strStepwise, d[0], d[1], d[2]));
        Require(strFast == strStepwise);
    }
    std::size_t nPos = 0;
    for (int f = 0; f < 64; ++f)
        Require(NextField(strInput, ',', nPos) == GetField(strInput, f, ',', nullptr, false));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    // The step-by-step versions are slow on long texts, and short ones reach every branch.
    if (strInput.size() <= 512)
        CheckTextFields(strInput);
    CTextLines text(strInput);
    CCountingPump pump;
    CScript script(text, &pump);

    const std::optional<ScriptError> error = script.PrepareRun();
    const bool bReady = !error;
    Require(bReady || (error->nLine >= -1 && error->nLine < text.GetLineCount()));
    Require(text.SelectedLine() == -1);
    CheckTable(script, bReady);
    if (!bReady)
        return 0;
    for (int nLine = script.m_nBodyLine; nLine < text.GetLineCount(); ++nLine)
        CheckBodyLine(script, nLine);
    CheckTable(script, true);
    return 0;
}
