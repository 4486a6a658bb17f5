#include "script/Messages.h"
#include "script/Script.h"
#include "script/ScriptScan.h"

#include <climits>

namespace pakrun {

int CScript::ParseWait(unsigned int& ms, const std::string& strLine)
{
    // The first word of the line is the keyword, whatever its tail.
    CLineCursor cur(strLine);
    while (!cur.AtLineEnd() && !cur.AtBlank())
        cur.Next();
    if (cur.AtLineEnd())
        return -1;
    cur.SkipBlanks();
    // Digits above the range of a 32-bit count are no valid time.
    const std::optional<unsigned long long> nValue = cur.ReadDigits(UINT_MAX);
    if (!nValue)
        return -1;
    if (!cur.AtLineEndAfterBlanks()) {
        ReportAtCurrentLine(msg::kFormatError);
        return 0;
    }
    ms = static_cast<unsigned int>(*nValue);
    return 1;
}

int CScript::ParseSend(const std::string& strLine, int& n)
{
    CLineCursor cur(strLine, kSendKeyword.size());
    cur.SkipBlanks();
    if (!cur.Is('['))
        return -1;
    cur.Next();
    cur.SkipBlanks();
    if (!cur.AtDigit())
        return -1;
    const std::optional<unsigned long long> nValue = cur.ReadDigits(INT_MAX);
    if (!nValue || static_cast<long long>(*nValue) > m_nLastPacket) {
        ReportAtCurrentLine(msg::kBadPacketNumber);
        return 0;
    }
    n = static_cast<int>(*nValue);
    return cur.SkipClosingBracket() && cur.AtLineEndAfterBlanks() ? 1 : -1;
}

int CScript::ParseReceive(const std::string& strLine, int& n, bool& bPacket)
{
    bPacket = false;
    CLineCursor cur(strLine, kReceiveKeyword.size());
    while (!cur.AtDigit()) {
        if (cur.Is('[')) {
            bPacket = true;
        } else if (cur.AtLineEnd()) {
            if (bPacket)
                return -1;
            n = 0;
            return 1;
        } else if (!cur.AtBlank()) {
            return -1;
        }
        cur.Next();
    }
    const std::optional<unsigned long long> nValue = cur.ReadDigits(INT_MAX);
    if (!nValue || (bPacket && static_cast<long long>(*nValue) > m_nLastPacket)) {
        ReportAtCurrentLine(msg::kBadReceive);
        return 0;
    }
    n = static_cast<int>(*nValue);
    if (bPacket && !cur.SkipClosingBracket())
        return -1;
    return cur.AtLineEndAfterBlanks() ? 1 : -1;
}

bool CScript::ParseTimeout(unsigned int& ms, const std::string& strLine)
{
    CLineCursor cur(strLine, kTimeoutKeyword.size());
    if (!cur.AtBlank())
        return false;
    cur.SkipBlanks();
    const std::optional<unsigned long long> nValue = cur.ReadDigits(UINT_MAX);
    if (!nValue)
        return false;
    if (!cur.AtLineEndAfterBlanks())
        return false;
    ms = static_cast<unsigned int>(*nValue);
    return true;
}

bool CScript::ParseBodyLine(const std::string& strLine, BodyCommand& cmd)
{
    cmd = BodyCommand();
    int nResult = 1;
    const char* pszSyntaxError = msg::kFormatError;
    if (const BodyKeyword* pKeyword = FindBodyKeyword(strLine)) {
        cmd.eKind = pKeyword->eKind;
        switch (cmd.eKind) {
        case EBodyCommand::Send:
            nResult = ParseSend(strLine, cmd.n);
            break;
        case EBodyCommand::Receive:
            nResult = ParseReceive(strLine, cmd.n, cmd.bPacket);
            break;
        case EBodyCommand::Wait:
            pszSyntaxError = msg::kWaitError;
            nResult = ParseWait(cmd.ms, strLine);
            break;
        default:  // >END takes nothing
            break;
        }
    } else if (IsTimeoutLine(strLine)) {
        cmd.eKind = EBodyCommand::Timeout;
        if (RefuseExtension(kTimeoutKeyword))
            return false;
        if (!ParseTimeout(cmd.ms, strLine)) {
            ReportAtCurrentLine(msg::kTimeoutError);
            return false;
        }
    } else if (strLine.empty() || IsOneOf(static_cast<signed char>(strLine[0]), 2, 35, 13)) {
        cmd.eKind = EBodyCommand::Comment;
    } else {
        ReportAtCurrentLine(msg::kUnknownLine);
        return false;
    }
    if (nResult == -1)
        ReportAtCurrentLine(pszSyntaxError);
    return nResult == 1;
}

bool CScript::CheckBody()
{
    const int nFirst = m_nCurLine;
    const int nLines = GetLineCount();
    std::string strLine;
    for (; m_nCurLine < nLines; ++m_nCurLine) {
        GetScriptLine(m_nCurLine, strLine);
        BodyCommand cmd;
        if (!ParseBodyLine(strLine, cmd))
            return false;
        if (cmd.eKind == EBodyCommand::End)
            break;
    }
    m_nCurLine = nFirst;
    return true;
}

} // namespace pakrun
