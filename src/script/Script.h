#pragma once
// The script of one run: reading its lines, the header scan, the packet table and the
// body command parsers. Texts are CP932 bytes.
//
// Errors: each parser gives back its result or what is wrong (a ScriptError with its line,
// or the msg::Message of a line's parser), never by throwing and never by showing anything;
// what shows the message is the host's business.

#include "script/Checksums.h"
#include "script/Keywords.h"
#include "script/LineSettings.h"
#include "script/ScriptError.h"
#include "script/ScriptText.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pakrun {

/// A checksum of a packet whose range holds an any-byte: it cannot be computed when the
/// packet is compiled, so a receive checks it over the bytes that arrived.
struct CheckedSum {
    EChecksum eKind;
    int a;       ///< first byte of the range
    int b;       ///< last byte of the range
    int nPos;    ///< where its nWidth bytes stand in the packet
    int nWidth;
};

/// One packet definition: nLength bytes at pData (null when the entry is empty).
/// A packet to be received may hold bytes of any value ("??" fields, and the checksums over
/// them): anyBytes marks them (empty when there are none; their pData bytes are 0), and
/// checkedSums lists the checksums a match must hold, in the order of their fields.
struct PacketDef {
    int nLength = 0;
    std::unique_ptr<unsigned char[]> pData;
    std::vector<bool> anyBytes;
    std::vector<CheckedSum> checkedSums;

    bool HasAnyByte() const { return !anyBytes.empty(); }
    bool IsAnyByte(int i) const { return HasAnyByte() && anyBytes[static_cast<std::size_t>(i)]; }
};

inline constexpr int kMaxPackets = 50;
inline constexpr const char* kDefaultSettings = "9600,n,8,1";

/// A recognised and parsed body line.
struct BodyCommand {
    EBodyCommand eKind = EBodyCommand::Unknown;
    int n = 0;             ///< packet number (Send, Receive with bPacket) or byte count (Receive)
    bool bPacket = false;  ///< Receive: the bracket form
    unsigned int ms = 0;   ///< Wait, Timeout, Break: milliseconds; Repeat: the count of passes;
                           ///< Dtr, Rts: 1 to raise the line, 0 to lower it
};

/// What a line's parser gives: its result, or the message of what is wrong with the line.
template <class T>
using ParsedLine = Expected<T, msg::Message>;

class CScript {
public:
    explicit CScript(IScriptText& text, IPump* pPump = nullptr);
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reader
    int GetLineCount() const;
    /// Line nLine (any int index) without its leading white space; a blank line gives CR LF.
    void GetScriptLine(int nLine, std::string& strText) const;
    void SelectScriptLine(int nLine);
    bool CheckSignature(const std::string& strText) const;
    /// Reads the header from line 0 up to >START: settings, packets, "$Timeout". Nothing
    /// with m_nBodyLine on the line after >START, or the first bad line's error.
    [[nodiscard]] std::optional<ScriptError> ScanHeader();

    /// The checks of the Run command before a run: resets the settings and the packet
    /// numbering, tests the signature of line 0 and scans the header. On failure the packet
    /// table is empty again.
    [[nodiscard]] std::optional<ScriptError> PrepareRun();
    /// Every check before the port opens: PrepareRun, then CheckBody, so that a bad line
    /// anywhere before the first >END is reported before anything is sent. On failure the
    /// packet table is empty again.
    [[nodiscard]] std::optional<ScriptError> CheckBeforeRun();
    /// Parses each body line from m_nBodyLine up to the first >END (or the end of the text)
    /// as the executor will; the error of the first rejected line. >REPEAT and >NEXT must
    /// pair up, nested at most kMaxRepeatDepth deep, before that end. The executor still
    /// parses each line when it reaches it: the text may change meanwhile.
    [[nodiscard]] std::optional<ScriptError> CheckBody() const;

    // Packet definitions
    bool ParseSetting(const std::string& strText);
    /// Compiles a "$[" line into the table: nothing, or what is wrong with it. Numbers too
    /// large for an int are refused, never wrapped, and a definition beyond the 50 entries
    /// is refused before it touches the table.
    [[nodiscard]] std::optional<msg::Message> CompilePacket(const std::string& strText);
    int GetQuotedLength(const std::string& strData, const std::string& strEmptied, int& nTotal);
    bool ParseBcc(const std::string& strField, int n, int nPos);
    /// A checksum field of packet n (SUM, CRC8, ...) whose bytes begin at nPos: false when
    /// the field is malformed, its range breaks 0 <= a < b < nPos, or its bytes do not fit.
    bool ParseChecksum(const std::string& strField, const ChecksumKind& kind, int n, int nPos);
    void FreePackets();

    // Body commands
    ParsedLine<unsigned int> ParseWait(const std::string& strLine) const;
    /// ">SEND[n]": the packet number n.
    ParsedLine<int> ParseSend(const std::string& strLine) const;
    /// ">RECEIVE[n]", ">RECEIVE n" or ">RECEIVE": n, bPacket for the bracket form.
    ParsedLine<BodyCommand> ParseReceive(const std::string& strLine) const;
    /// A "$LogTime ms" line of the header: nothing, or what is wrong with it.
    [[nodiscard]] std::optional<msg::Message> ParseLogTime(const std::string& strLine) const;
    /// A "$Timeout" line (header or body): the milliseconds.
    ParsedLine<unsigned int> ParseTimeout(const std::string& strLine) const;
    /// ">REPEAT n": the count of passes, 1 to kMaxRepeatCount.
    ParsedLine<unsigned int> ParseRepeat(const std::string& strLine) const;
    /// ">NEXT": nothing after it but blanks and a comment.
    ParsedLine<EBodyCommand> ParseNext(const std::string& strLine) const;
    /// ">DTR 0|1" or ">RTS 0|1" (keyword): 1 raises the line, 0 lowers it.
    ParsedLine<unsigned int> ParseModemLine(const std::string& strLine, std::string_view keyword) const;
    /// ">BREAK ms": the length of the break, kMinBreakMs to kMaxBreakMs.
    ParsedLine<unsigned int> ParseBreak(const std::string& strLine) const;
    /// Recognises body line nLine as fetched (kBodyKeywords by prefix, in their order;
    /// "$Timeout" and kExtensionKeywords as whole words; comments and blank lines) and
    /// parses its arguments.
    Expected<BodyCommand> ParseBodyLine(const std::string& strLine, int nLine) const;

    std::string m_strSettings;
    /// m_strSettings as read by the header scan: what the run's port opens with.
    LineSettings m_lineSettings;
    int m_nLastPacket = -1;
    std::array<PacketDef, kMaxPackets> m_packets;
    /// The first line after >START, where a run's body begins (set by the header scan).
    int m_nBodyLine = 0;
    /// The time-out of receives in force when the body begins, in ms; 0: none. PrepareRun
    /// starts it at m_nDefaultTimeout; a "$Timeout" line of the header replaces it.
    unsigned int m_nHeaderTimeout = 0;
    /// The time-out of a script that sets none (the runner's --receive-timeout).
    unsigned int m_nDefaultTimeout = 0;
    /// Set by a "$LogTime ms" line of the header: the run's log gives each entry's time since
    /// >START and each receive's byte times, in milliseconds. PrepareRun clears it.
    bool m_bLogTime = false;
    /// Refuses the extensions of the language ("$Timeout", checksums beyond BCC) as errors.
    bool m_bStrict = false;

private:
    /// Reads the settings the port will open with (the last $Setting line's, or the
    /// default) into m_lineSettings once the header is read; a string no port can open is
    /// reported on the line that gave it, with what is wrong on a second line.
    std::optional<ScriptError> CheckSettings();

    /// What one header line does to the scan: go on, >START, or what is wrong.
    enum class EHeaderLine { Next, Start };
    ParsedLine<EHeaderLine> ScanHeaderLine(const std::string& strLine);
    /// Compiles the data text of definition n into its table entry.
    std::optional<msg::Message> CompileData(int n, const std::string& strData);
    /// Stores the bytes of one trimmed field of packet n at position i and advances i;
    /// the message to report when the field is refused, else nullptr.
    const char* StoreField(const std::string& strField, int n, int& i);
    /// Bytes that the checksum fields among the first nFields fields add beyond one byte
    /// each, or the refusal of an extension field ("??", a checksum) that --strict refuses.
    ParsedLine<int> ChecksumExtraBytes(std::string_view fieldText, int nFields) const;
    /// A checksum of nWidth bytes at nPos over a..b of packet n: stored when its range is
    /// known, else marked as any-bytes and checked on receipt.
    void StoreChecksum(EChecksum eKind, int n, int a, int b, int nPos, int nWidth);
    /// The refusal of an extension of the language when strict.
    std::optional<msg::Message> RefuseExtension(std::string_view name) const;

    int m_nSettingLine = -1;  ///< the line of the last $Setting seen by the header scan
    IScriptText& m_text;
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
/// What is wrong with a >REPEAT or >NEXT (eKind) met with nOpen passes open: a nesting
/// deeper than kMaxRepeatDepth, or a >NEXT that closes nothing.
std::optional<msg::Message> CheckRepeatNesting(EBodyCommand eKind, int nOpen);
/// A "??" field: one byte of any value in a received packet.
bool IsAnyByteField(std::string_view field);
unsigned char XorBytes(const unsigned char* pData, int a, int b);

} // namespace pakrun
