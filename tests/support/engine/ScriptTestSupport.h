#pragma once
// Stand-ins for the surroundings of a script in tests: a script over an in-memory text, and
// the texts and lines of the errors its parsers give.

#include "EditableText.h"
#include "script/Script.h"
#include "script/TextLines.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

namespace pakrun::test {

class CCountingPump : public IPump {
public:
    void PumpOneMessage() override { ++m_nCalls; }
    int m_nCalls = 0;
};

/// One script with its text and pump.
struct CScriptFixture {
    explicit CScriptFixture(const std::string& strText) : text(strText), script(text, &pump) {}
    CEditableText text;
    CCountingPump pump;
    CScript script;
};

/// The text of an error as the source language composes it; "" for none.
inline std::string TextOf(const std::optional<ScriptError>& error)
{
    return error ? msg::Compose(error->text) : std::string();
}

inline std::string TextOf(const std::optional<msg::Message>& message)
{
    return message ? msg::Compose(*message) : std::string();
}

template <class T, class E>
std::string TextOf(const Expected<T, E>& result)
{
    if (result)
        return std::string();
    if constexpr (std::is_same_v<E, ScriptError>)
        return msg::Compose(result.Error().text);
    else
        return msg::Compose(result.Error());
}

/// The line of an error; -1 for none, or for an error of the script as a whole.
inline int LineOf(const std::optional<ScriptError>& error)
{
    return error ? error->nLine : -1;
}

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
