#pragma once
// The script of one run: reading its lines, the header scan, the packet table and the
// body command parsers. Texts are CP932 bytes; messages go through IAlerts.
//
// Errors: each parser returns its specified result (true/false, 1/0/-1) and tells the user
// through IAlerts, never by throwing; what shows the message is the host's business.

#include "script/Keywords.h"
#include "script/ScriptText.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace pakrun {

/// One packet definition: nLength bytes at pData (null when the entry is empty).
struct PacketDef {
    int nLength = 0;
    std::unique_ptr<unsigned char[]> pData;
};

inline constexpr int kMaxPackets = 50;
inline constexpr const char* kDefaultSettings = "9600,n,8,1";

/// A recognised and parsed body line.
struct BodyCommand {
    EBodyCommand eKind = EBodyCommand::Unknown;
    int n = 0;             ///< packet number (Send, Receive with bPacket) or byte count (Receive)
    bool bPacket = false;  ///< Receive: the bracket form
    unsigned int ms = 0;   ///< Wait, Timeout: milliseconds
};

struct ChecksumKind;

class CScript {
public:
    CScript(IScriptText& text, IAlerts& alerts, IPump* pPump = nullptr);
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reader
    int GetLineCount() const;
    /// Line nLine (any int index) without its leading white space; a blank line gives CR LF.
    void GetScriptLine(int nLine, std::string& strText) const;
    void SelectScriptLine(int nLine);
    bool CheckSignature(std::string strText);
    int ScanHeader();

    /// The checks of the Run command before a run: resets the settings and the packet
    /// numbering, tests the signature of line 0 and scans the header. On failure the box has
    /// been shown and the packet table is empty again.
    bool PrepareRun();
    /// Every check before the port opens: PrepareRun, then CheckBody, so that a bad line
    /// anywhere before the first >END is reported before anything is sent. On failure the
    /// box has been shown and the packet table is empty again.
    bool CheckBeforeRun();
    /// Parses each body line from m_nCurLine up to the first >END (or the end of the text)
    /// as the executor will, each as the current line. True with m_nCurLine back on the
    /// first body line; false at the first rejected line (selected, its box shown).
    /// The executor still parses each line when it reaches it: the text may change meanwhile.
    bool CheckBody();

    // Packet definitions
    bool ParseSetting(const std::string& strText);
    /// Compiles a "$[" line into the table: 1, 0 after its own box, -1 for a syntax error
    /// that the caller reports. Numbers too large for an int are refused, never wrapped, and
    /// a definition beyond the 50 entries is refused before it touches the table.
    int CompilePacket(const std::string& strText);
    int GetQuotedLength(const std::string& strData, const std::string& strEmptied, int& nTotal);
    bool ParseBcc(const std::string& strField, int n, int nPos);
    /// A checksum field of packet n (SUM, CRC8, ...) whose bytes begin at nPos: false when
    /// the field is malformed, its range breaks 0 <= a < b < nPos, or its bytes do not fit.
    bool ParseChecksum(const std::string& strField, const ChecksumKind& kind, int n, int nPos);
    void FreePackets();

    // Body commands
    int ParseWait(unsigned int& ms, const std::string& strLine);
    int ParseSend(const std::string& strLine, int& n);
    int ParseReceive(const std::string& strLine, int& n, bool& bPacket);
    /// A "$Timeout" line (header or body): true with the milliseconds, false when malformed.
    bool ParseTimeout(unsigned int& ms, const std::string& strLine);
    /// Recognises a fetched body line (kBodyKeywords by prefix, in their order; "$Timeout";
    /// comments and blank lines) and parses its arguments. A script error selects
    /// m_nCurLine, shows its box and gives false.
    bool ParseBodyLine(const std::string& strLine, BodyCommand& cmd);

    /// Selects m_nCurLine and shows a warning box.
    void ReportAtCurrentLine(const char* pszMessage);
    void ShowWarning(const char* pszMessage);

    int m_nCurLine = 0;
    std::string m_strSettings;
    int m_nLastPacket = -1;
    std::array<PacketDef, kMaxPackets> m_packets;
    /// Time-out of every >RECEIVE n and >RECEIVE[n] carried out from now on, in ms; 0: none.
    /// PrepareRun starts it at m_nDefaultTimeout; a "$Timeout" line replaces it.
    unsigned int m_nReceiveTimeout = 0;
    /// The time-out of a script that sets none (the runner's --receive-timeout).
    unsigned int m_nDefaultTimeout = 0;
    /// Refuses the extensions of the language ("$Timeout", checksums beyond BCC) as errors.
    bool m_bStrict = false;

private:
    /// The settings the port will open with (the last $Setting line's, or the default),
    /// checked once the header is read; a string no port can open is reported on the
    /// line that gave it, with what is wrong on a second line.
    bool CheckSettings();

    /// What one header line does to the scan.
    enum class EHeaderLine { Next, Start, Failed };
    EHeaderLine ScanHeaderLine(const std::string& strLine);
    /// Compiles the data text of definition n into its table entry (CompilePacket's result).
    int CompileData(int n, const std::string& strData);
    /// Stores the bytes of one trimmed field of packet n at position i and advances i;
    /// the message to report when the field is refused, else nullptr.
    const char* StoreField(const std::string& strField, int n, int& i);
    /// Bytes that the checksum fields among the first nFields fields add beyond one byte
    /// each; -1 after reporting a checksum that --strict refuses.
    int ChecksumExtraBytes(std::string_view fieldText, int nFields);
    /// Reports an extension of the language at m_nCurLine when strict; true then.
    bool RefuseExtension(std::string_view name);

    int m_nSettingLine = -1;  ///< the line of the last $Setting seen by the header scan
    IScriptText& m_text;
    IAlerts& m_alerts;
    IPump* m_pPump;
};

// Character tests shared by every script parser.
bool IsOneOf(int value, int count, ...);
bool HasHexSuffix(const std::string& strText);
bool IsNumberStart(const std::string& strText);
/// The checksum that a trimmed packet field names, or nullptr: a field that is no quoted
/// text, carries no hexadecimal mark (which makes it a number, as "CRC16H" is 0CH) and
/// begins with a checksum name as a whole word.
const ChecksumKind* FindChecksumField(const std::string& strField);
unsigned char XorBytes(const unsigned char* pData, int a, int b);

} // namespace pakrun
