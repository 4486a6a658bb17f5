#pragma once
// Stand-ins for the surroundings of a script in tests: recorded message boxes, a counting
// pump, and a script over an in-memory text.

#include "script/Script.h"
#include "script/TextLines.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pakrun::test {

/// Records every box instead of showing it.
class CRecordingAlerts : public IAlerts {
public:
    void ShowAlert(const std::string& strText, EAlertIcon icon) override
    {
        m_messages.push_back(strText);
        m_icons.push_back(icon);
    }
    /// The only message shown, "" when none was; several messages are a fault of their own.
    std::string Only() const
    {
        if (m_messages.size() > 1)
            return "<" + std::to_string(m_messages.size()) + " messages>";
        return m_messages.empty() ? std::string() : m_messages.front();
    }

    std::vector<std::string> m_messages;
    std::vector<EAlertIcon> m_icons;
};

class CCountingPump : public IPump {
public:
    void PumpOneMessage() override { ++m_nCalls; }
    int m_nCalls = 0;
};

/// A script text that a test can replace between runs, as an editor would change.
class CEditableText : public IScriptText {
public:
    explicit CEditableText(const std::string& strText) { SetText(strText); }
    void SetText(const std::string& strText) { m_pLines = std::make_unique<CTextLines>(strText); }
    int GetLineCount() const override { return m_pLines->GetLineCount(); }
    std::string GetLine(int nLine) const override { return m_pLines->GetLine(nLine); }
    void SelectLine(int nLine) override { m_nSelected = nLine; }
    int m_nSelected = -1;

private:
    std::unique_ptr<CTextLines> m_pLines;
};

/// One script with its text, boxes and pump.
struct CScriptFixture {
    explicit CScriptFixture(const std::string& strText) : text(strText), script(text, alerts, &pump) {}
    CEditableText text;
    CRecordingAlerts alerts;
    CCountingPump pump;
    CScript script;
};

/// The bytes of a packet as "02 41 42"; "" for an empty entry.
inline std::string HexBytes(const PacketDef& packet)
{
    std::string strHex;
    for (int i = 0; i < packet.nLength; ++i) {
        char sz[4];
        std::snprintf(sz, sizeof sz, "%02X", packet.pData[static_cast<std::size_t>(i)]);
        if (!strHex.empty())
            strHex += ' ';
        strHex += sz;
    }
    return strHex;
}

inline bool TableIsEmpty(const CScript& script)
{
    for (const PacketDef& packet : script.m_packets) {
        if (packet.nLength != 0 || packet.pData)
            return false;
    }
    return true;
}

} // namespace pakrun::test
