#include "script/LineSettings.h"
#include "script/Messages.h"
#include "script/Script.h"
#include "script/ScriptScan.h"

#include <cstdarg>
#include <utility>

namespace pakrun {

CScript::CScript(IScriptText& text, IPump* pPump) : m_text(text), m_pPump(pPump) {}

CScript::~CScript() = default;

int CScript::GetLineCount() const
{
    return m_text.GetLineCount();
}

void CScript::GetScriptLine(int nLine, std::string& strText) const
{
    strText = m_text.GetLine(nLine);
    // Leading white space goes so that keyword tests can look at the first byte; the trailing line
    // break stays.
    strText.erase(0, SkipLeadingWhiteSpace(strText));
    // A blank line always begins with CR, so that scans see it as a line end.
    if (strText.empty())
        strText = "\r\n";
}

void CScript::SelectScriptLine(int nLine)
{
    m_text.SelectLine(nLine);
}

bool CScript::CheckSignature(const std::string& strText) const
{
    return HasSignature(strText);
}

std::optional<ScriptError> CScript::ScanHeader()
{
    const int nLines = GetLineCount();
    // Cleared here so that a settings error is only ever placed on a line that this scan saw.
    m_nSettingLine = -1;
    std::string strLine;
    for (int nLine = 0; nLine < nLines; ++nLine) {
        GetScriptLine(nLine, strLine);
        const ParsedLine<EHeaderLine> result = ScanHeaderLine(strLine);
        if (!result)
            return ScriptError{nLine, result.Error()};
        if (*result == EHeaderLine::Next) {
            // Recorded only after ParseSetting accepted the line, so CheckSettings points at the
            // last $Setting that was taken.
            if (StartsWithKeyword(strLine, kSettingKeyword))
                m_nSettingLine = nLine;
            continue;
        }
        // Settings are checked only once the whole header is read, because the port opens with the
        // last $Setting line's string.
        m_nBodyLine = nLine + 1;
        return CheckSettings();
    }
    // Running out of lines without >START fails the script as a whole.
    return ScriptError{-1, msg::kStartNotFound};
}

ParsedLine<CScript::EHeaderLine> CScript::ScanHeaderLine(const std::string& strLine)
{
    if (StartsWithKeyword(strLine, kSettingKeyword)) {
        if (ParseSetting(strLine))
            return EHeaderLine::Next;
        return msg::Message(msg::kSettingError);
    }
    if (StartsWithKeyword(strLine, kDefinitionKeyword)) {
        // The order of these tests matters: keyword lines are tried before the skip test and
        // >START.
        if (std::optional<msg::Message> error = CompilePacket(strLine))
            return std::move(*error);
        return EHeaderLine::Next;
    }
    if (IsTimeoutLine(strLine)) {
        if (std::optional<msg::Message> refusal = RefuseExtension(kTimeoutKeyword))
            return std::move(*refusal);
        const ParsedLine<unsigned int> timeout = ParseTimeout(strLine);
        if (!timeout)
            return timeout.Error();
        m_nHeaderTimeout = *timeout;
        return EHeaderLine::Next;
    }
    if (StartsWithWord(strLine, kLogTimeKeyword)) {
        if (std::optional<msg::Message> refusal = RefuseExtension(kLogTimeKeyword))
            return std::move(*refusal);
        if (std::optional<msg::Message> error = ParseLogTime(strLine))
            return std::move(*error);
        m_bLogTime = true;
        return EHeaderLine::Next;
    }
    // GetScriptLine never gives an empty string, so strLine[0] is always readable; lines whose
    // first byte is one of the two listed values are passed over.
    if (IsOneOf(static_cast<signed char>(strLine[0]), 2, 35, 13))
        return EHeaderLine::Next;
    if (StartsWithKeyword(strLine, kStartKeyword))
        return EHeaderLine::Start;
    // A '>' line met before >START is reported as a missing >START rather than as an unknown line.
    return msg::Message(strLine[0] == '>' ? msg::kStartMissing : msg::kUnknownLine);
}

std::optional<ScriptError> CScript::CheckSettings()
{
    SettingsFault fault;
    if (const std::optional<LineSettings> settings = ParseLineSettings(m_strSettings, fault)) {
        m_lineSettings = *settings;
        return std::nullopt;
    }
    // The error holds two messages, the settings error and then the reason from the settings
    // parser.
    return ScriptError{m_nSettingLine, {msg::kLines, {msg::Message(msg::kSettingError), DescribeSettingsFault(fault)}}};
}

std::optional<ScriptError> CScript::PrepareRun()
{
    // The table of an earlier run that never reached its release is emptied here at the latest.
    FreePackets();
    // Each run starts from the defaults, so nothing carries over from an earlier run's header.
    m_strSettings = kDefaultSettings;
    m_lineSettings = LineSettings();
    m_nLastPacket = -1;
    m_nHeaderTimeout = m_nDefaultTimeout;
    m_bLogTime = false;
    std::string strLine0;
    GetScriptLine(0, strLine0);
    if (!CheckSignature(strLine0))
        return ScriptError{-1, msg::kNoSignature};
    std::optional<ScriptError> error = ScanHeader();
    // ScanHeader may have compiled packets before the failing line; they are released here.
    if (error)
        FreePackets();
    return error;
}

std::optional<ScriptError> CScript::CheckBeforeRun()
{
    std::optional<ScriptError> error = PrepareRun();
    // CheckBody runs only after a good header, since it starts at the m_nBodyLine that the scan
    // sets.
    if (!error)
        error = CheckBody();
    if (error)
        FreePackets();
    return error;
}

std::optional<msg::Message> CScript::RefuseExtension(std::string_view name) const
{
    if (!m_bStrict)
        return std::nullopt;
    return msg::StrictRefusal(name);
}

bool IsOneOf(int value, int count, ...)
{
    va_list args;
    va_start(args, count);
    bool bFound = false;
    // The caller must pass exactly count int arguments; the loop stops at the first match.
    for (int i = 0; i < count && !bFound; ++i)
        bFound = va_arg(args, int) == value;
    va_end(args);
    return bFound;
}

bool HasHexSuffix(const std::string& strText)
{
    for (const char ch : strText) {
        // The search for H stops at a field separator, a comment or the line end: "12,3H" gives
        // false, but "0CH,1" gives true.
        if (ch == ',' || ch == '#' || ch == '\r')
            return false;
        if (ch == 'H' || ch == 'h')
            return true;
    }
    return false;
}

bool IsNumberStart(const std::string& strText)
{
    if (strText.empty())
        return false;
    const char ch = strText[0];
    const char chUpper = FoldCase(ch);
    // A field's number may begin with a decimal digit, a letter A to F in either case, or a minus
    // sign.
    return IsDigit(ch) || (chUpper >= 'A' && chUpper <= 'F') || ch == '-';
}

} // namespace pakrun
