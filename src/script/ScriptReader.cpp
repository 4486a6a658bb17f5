#include "script/LineSettings.h"
#include "script/Messages.h"
#include "script/Script.h"
#include "script/ScriptScan.h"

#include <cstdarg>

namespace pakrun {

CScript::CScript(IScriptText& text, IAlerts& alerts, IPump* pPump)
    : m_text(text), m_alerts(alerts), m_pPump(pPump)
{
}

CScript::~CScript() = default;

int CScript::GetLineCount() const
{
    return m_text.GetLineCount();
}

void CScript::GetScriptLine(int nLine, std::string& strText) const
{
    strText = m_text.GetLine(nLine);
    strText.erase(0, SkipLeadingWhiteSpace(strText));
    // A blank line always begins with CR, so that scans see it as a line end.
    if (strText.empty())
        strText = "\r\n";
}

void CScript::SelectScriptLine(int nLine)
{
    m_text.SelectLine(nLine);
}

void CScript::ShowWarning(const char* pszMessage)
{
    m_alerts.ShowAlert(pszMessage, EAlertIcon::Warning);
}

void CScript::ReportAtCurrentLine(const char* pszMessage)
{
    SelectScriptLine(m_nCurLine);
    ShowWarning(pszMessage);
}

bool CScript::CheckSignature(std::string strText)
{
    if (HasSignature(strText))
        return true;
    ShowWarning(msg::kNoSignature);
    return false;
}

int CScript::ScanHeader()
{
    const int nLines = GetLineCount();
    m_nCurLine = 0;
    m_nSettingLine = -1;
    std::string strLine;
    for (; m_nCurLine < nLines; ++m_nCurLine) {
        GetScriptLine(m_nCurLine, strLine);
        const EHeaderLine eResult = ScanHeaderLine(strLine);
        if (eResult == EHeaderLine::Failed)
            return 0;
        if (eResult == EHeaderLine::Start) {
            if (!CheckSettings())
                return 0;
            ++m_nCurLine;
            return 1;
        }
    }
    ShowWarning(msg::kStartNotFound);
    return 0;
}

CScript::EHeaderLine CScript::ScanHeaderLine(const std::string& strLine)
{
    if (StartsWithKeyword(strLine, kSettingKeyword)) {
        if (ParseSetting(strLine)) {
            m_nSettingLine = m_nCurLine;
            return EHeaderLine::Next;
        }
        ReportAtCurrentLine(msg::kSettingError);
        return EHeaderLine::Failed;
    }
    if (StartsWithKeyword(strLine, kDefinitionKeyword)) {
        const int nResult = CompilePacket(strLine);
        if (nResult == 1)
            return EHeaderLine::Next;
        if (nResult == -1)
            ReportAtCurrentLine(msg::kFormatError);
        return EHeaderLine::Failed;
    }
    if (IsTimeoutLine(strLine)) {
        if (RefuseExtension(kTimeoutKeyword))
            return EHeaderLine::Failed;
        if (ParseTimeout(m_nReceiveTimeout, strLine))
            return EHeaderLine::Next;
        ReportAtCurrentLine(msg::kTimeoutError);
        return EHeaderLine::Failed;
    }
    if (IsOneOf(static_cast<signed char>(strLine[0]), 2, 35, 13))
        return EHeaderLine::Next;
    if (StartsWithKeyword(strLine, kStartKeyword))
        return EHeaderLine::Start;
    ReportAtCurrentLine(strLine[0] == '>' ? msg::kStartMissing : msg::kUnknownLine);
    return EHeaderLine::Failed;
}

bool CScript::CheckSettings()
{
    SettingsFault fault;
    if (ParseLineSettings(m_strSettings, fault))
        return true;
    m_nCurLine = m_nSettingLine;
    const std::string strMessage = std::string(msg::kSettingError) + "\n" + DescribeSettingsFault(fault);
    ReportAtCurrentLine(strMessage.c_str());
    return false;
}

bool CScript::PrepareRun()
{
    // The table of an earlier run that never reached its release is emptied here at the latest.
    FreePackets();
    m_strSettings = kDefaultSettings;
    m_nLastPacket = -1;
    m_nReceiveTimeout = m_nDefaultTimeout;
    std::string strLine0;
    GetScriptLine(0, strLine0);
    if (!CheckSignature(strLine0))
        return false;
    if (ScanHeader() == 1)
        return true;
    FreePackets();
    return false;
}

bool CScript::CheckBeforeRun()
{
    if (!PrepareRun())
        return false;
    if (CheckBody())
        return true;
    FreePackets();
    return false;
}

bool CScript::RefuseExtension(std::string_view name)
{
    if (!m_bStrict)
        return false;
    SelectScriptLine(m_nCurLine);
    m_alerts.ShowAlert(msg::StrictRefusal(name), EAlertIcon::Warning);
    return true;
}

bool IsOneOf(int value, int count, ...)
{
    va_list args;
    va_start(args, count);
    bool bFound = false;
    for (int i = 0; i < count && !bFound; ++i)
        bFound = va_arg(args, int) == value;
    va_end(args);
    return bFound;
}

bool HasHexSuffix(const std::string& strText)
{
    for (const char ch : strText) {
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
    return IsDigit(ch) || (chUpper >= 'A' && chUpper <= 'F') || ch == '-';
}

} // namespace pakrun
