#include "script/Checksums.h"
#include "script/Messages.h"
#include "script/Script.h"
#include "script/ScriptScan.h"
#include "script/TextFields.h"

#include <climits>
#include <cstring>
#include <new>

namespace pakrun {

namespace {

/// Position of the comment of a data text: the first "#" outside quoted texts, which pair
/// double quotes from left to right (a last quote without a partner forms none).
std::size_t FindDataComment(std::string_view data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '#')
            return i;
        // A quote without a partner leaves i where it is, so a '#' after it still starts the
        // comment.
        if (data[i] == '"') {
            const std::size_t nClose = data.find('"', i + 1);
            if (nClose != std::string_view::npos)
                i = nClose;
        }
    }
    return std::string_view::npos;
}

/// Skips blanks, expects chMark, skips blanks and reads a decimal int: one bound of a
/// checksum's range "(a:b)".
std::optional<int> ReadBccBound(CLineCursor& cur, char chMark)
{
    cur.SkipBlanks();
    if (!cur.Is(chMark))
        return std::nullopt;
    cur.Next();
    cur.SkipBlanks();
    const std::optional<unsigned long long> nValue = cur.ReadDigits(INT_MAX);
    if (!nValue)
        return std::nullopt;
    return static_cast<int>(*nValue);
}

/// Reads "(a:b)" after a checksum's name (blanks allowed around each part; whatever follows
/// ")" is ignored) and tests 0 <= a < b < nPos.
bool ReadChecksumRange(const std::string& strField, std::size_t nNameLength, int nPos, int& a, int& b)
{
    CLineCursor cur(strField, nNameLength);
    const std::optional<int> nFirst = ReadBccBound(cur, '(');
    if (!nFirst)
        return false;
    const std::optional<int> nLast = ReadBccBound(cur, ':');
    if (!nLast)
        return false;
    cur.SkipBlanks();
    if (!cur.Is(')'))
        return false;
    // The range must span at least two bytes and end before the checksum field itself. BCC(0:3) at
    // position 5 passes, while BCC(2:2) and BCC(0:5) at position 5 fail.
    if (!(*nFirst < *nLast && *nLast < nPos))
        return false;
    a = *nFirst;
    b = *nLast;
    return true;
}

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

int DigitValue(char ch, bool bHex)
{
    return bHex ? HexDigitValue(ch) : (IsDigit(ch) ? ch - '0' : -1);
}

} // namespace

std::optional<long long> ReadFieldNumber(std::string_view field, bool bHex)
{
    std::size_t i = 0;
    while (i < field.size() && IsWhiteSpace(field[i]))
        ++i;
    bool bNegative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        bNegative = field[i] == '-';
        ++i;
    }
    // The 0x prefix is skipped only when a hex digit follows it, so "0x" alone reads as 0, with
    // the 'x' ending the digits.
    if (bHex && i + 2 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X')
        && HexDigitValue(field[i + 2]) >= 0)
        i += 2;
    const long long nBase = bHex ? 16 : 10;
    const long long nCeiling = 1LL << 40;  // far beyond any int; digits past it only saturate
    long long nValue = 0;
    bool bAny = false;
    // Reading stops at the first character that is not a digit, so any trailing text is ignored.
    // Past 2^40 the value stops growing, which still lies far outside 0 to 255.
    for (; i < field.size() && DigitValue(field[i], bHex) >= 0; ++i) {
        bAny = true;
        if (nValue < nCeiling)
            nValue = nValue * nBase + DigitValue(field[i], bHex);
    }
    if (!bAny)
        return std::nullopt;
    return bNegative ? -nValue : nValue;
}

std::string_view NextField(std::string_view text, char chDelim, std::size_t& nPos)
{
    // After the last piece, nPos is text.size() + 1, so further calls return empty pieces. "a,b"
    // yields "a", then "b", then empty pieces.
    if (nPos > text.size())
        return {};
    const std::size_t nDelim = text.find(chDelim, nPos);
    const std::size_t nEnd = nDelim == std::string_view::npos ? text.size() : nDelim;
    const std::string_view piece = text.substr(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    return piece;
}

bool CScript::ParseSetting(const std::string& strText)
{
    CLineCursor cur(strText, kSettingKeyword.size());
    cur.SkipBlanks();
    if (!cur.Is('"'))
        return false;
    cur.Next();
    const std::size_t nBegin = cur.Pos();
    // Takes everything up to the next double quote and stores it as written. A missing closing
    // quote refuses the line.
    while (!cur.AtLineEnd() && !cur.Is('"'))
        cur.Next();
    if (!cur.Is('"'))
        return false;
    m_strSettings = strText.substr(nBegin, cur.Pos() - nBegin);
    return true;
}

std::optional<msg::Message> CScript::CompilePacket(const std::string& strText)
{
    CLineCursor cur(strText, kDefinitionKeyword.size());
    cur.SkipBlanks();
    if (!cur.AtDigit())
        return msg::Message(msg::kFormatError);
    // A number too large for an int is never the next one; nothing wraps into a valid number.
    const std::optional<unsigned long long> nNumber = cur.ReadDigits(INT_MAX);
    // Each definition must carry the number m_nLastPacket + 1. A repeated number or a gap is
    // refused here.
    if (!nNumber || static_cast<long long>(*nNumber) != m_nLastPacket + 1LL)
        return msg::Message(msg::kPacketNumberGap);
    const int n = static_cast<int>(*nNumber);
    if (n >= kMaxPackets) {
        // The table is full: the definition is refused before it touches anything.
        return msg::Message(msg::kBadPacketNumber);
    }
    // The number is used up before the rest of the line is checked, so a later format error does
    // not free it.
    m_nLastPacket = n;
    if (!cur.SkipClosingBracket())
        return msg::Message(msg::kFormatError);
    cur.SkipBlanks();
    const std::string strData(cur.Rest());
    if (!IsNumberStart(strData)) {
        // An any-byte may be the first field too, a form the plain language refuses.
        std::size_t nPos = 0;
        const std::string_view data = strData;
        if (!IsAnyByteField(TrimText(NextField(data.substr(0, FindDataComment(data)), ',', nPos))))
            return msg::Message(msg::kFormatError);
        if (std::optional<msg::Message> refusal = RefuseExtension(kAnyByteField))
            return std::move(*refusal);
    }
    return CompileData(n, strData);
}

std::optional<msg::Message> CScript::CompileData(int n, const std::string& strData)
{
    // Counting runs on a copy whose quoted texts are emptied, so that their commas and "#"
    // do not count; the bytes come from the data as written.
    std::string strEmptied = strData;
    ReplaceSpans(strEmptied, "\"\"", "\"", "\"", m_pPump);
    const int nFields = CountFields(strEmptied, ',', "#");
    int nQuoted = 0;
    const int nTexts = GetQuotedLength(strData, strEmptied, nQuoted);
    // Each quoted text must be non-empty (GetQuotedLength gives -1 otherwise) and must be one
    // field, so there can be no more texts than fields.
    if (nTexts < 0 || nQuoted < nTexts || nFields < nTexts)
        return msg::Message(msg::kQuotedTextError);
    const std::string_view data = strData;
    const std::string_view fieldText = data.substr(0, FindDataComment(data));
    const ParsedLine<int> nExtra = ChecksumExtraBytes(fieldText, nFields);
    if (!nExtra)
        return nExtra.Error();
    // Each quoted text adds its length but counts as one field, and each checksum adds its width
    // minus one. For 1,"AB",CRC16(0:1): 2 - 1 + 3 + 1 = 5 bytes, which are 1, A, B and two CRC
    // bytes.
    const int nLength = nQuoted - nTexts + nFields + *nExtra;
    PacketDef& packet = m_packets[static_cast<std::size_t>(n)];
    // The () zero-fills the buffer and nothrow turns an allocation failure into null. On failure
    // the length is reset so the entry reads as empty.
    packet.pData.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(nLength)]());
    if (!packet.pData) {
        packet.nLength = 0;
        return msg::Message(msg::kPacketMemory);
    }
    packet.nLength = nLength;

    std::size_t nFieldPos = 0;
    int i = 0;
    for (int f = 0; f < nFields; ++f) {
        const std::string strField = TrimText(NextField(fieldText, ',', nFieldPos));
        if (const char* pszError = StoreField(strField, n, i))
            return msg::Message(pszError);
    }
    // The stored fields must fill exactly the length counted above.
    if (i != nLength)
        return msg::Message(msg::kPacketFormat);
    return std::nullopt;
}

const char* CScript::StoreField(const std::string& strField, int n, int& i)
{
    PacketDef& packet = m_packets[static_cast<std::size_t>(n)];
    const int nLeft = packet.nLength - i;
    if (strField.empty())
        return msg::kPacketDataRead;
    const std::string strQuoted = ExtractBetween(strField, '"', '"', false);
    // A field holding a non-empty quoted text stores that text's bytes as written, with no
    // terminator.
    if (!strQuoted.empty()) {
        if (strQuoted.size() > static_cast<std::size_t>(nLeft))
            return msg::kPacketFormat;
        std::memcpy(packet.pData.get() + i, strQuoted.data(), strQuoted.size());
        i += static_cast<int>(strQuoted.size());
        return nullptr;
    }
    if (IsAnyByteField(strField)) {
        if (nLeft < 1)
            return msg::kPacketFormat;
        if (!packet.HasAnyByte())
            packet.anyBytes.assign(static_cast<std::size_t>(packet.nLength), false);
        packet.anyBytes[static_cast<std::size_t>(i)] = true;
        ++i;
        return nullptr;
    }
    // BCC is tested as a prefix before the checksum table, which has no BCC entry. A BCC field
    // takes one byte.
    if (StartsWithKeyword(strField, kBccKeyword)) {
        if (nLeft < 1)
            return msg::kPacketFormat;
        if (!ParseBcc(strField, n, i))
            return msg::kBccError;
        ++i;
        return nullptr;
    }
    if (const ChecksumKind* pKind = FindChecksumField(strField)) {
        if (nLeft < pKind->nWidth)
            return msg::kPacketFormat;
        if (!ParseChecksum(strField, *pKind, n, i))
            return msg::kChecksumError;
        i += pKind->nWidth;
        return nullptr;
    }
    // A field with no number in it (FF without H, STX, a lone "-", a piece cut at a comma
    // inside quotes) gives no byte.
    const std::optional<long long> nValue = ReadFieldNumber(strField, HasHexSuffix(strField));
    if (!nValue)
        return msg::kPacketDataRead;
    if (*nValue < 0 || *nValue > 255)
        return msg::kByteRange;
    if (nLeft < 1)
        return msg::kPacketFormat;
    packet.pData[static_cast<std::size_t>(i)] = static_cast<unsigned char>(*nValue);
    ++i;
    return nullptr;
}

ParsedLine<int> CScript::ChecksumExtraBytes(std::string_view fieldText, int nFields) const
{
    int nExtra = 0;
    std::size_t nFieldPos = 0;
    for (int f = 0; f < nFields; ++f) {
        const std::string strField = TrimText(NextField(fieldText, ',', nFieldPos));
        if (IsAnyByteField(strField)) {
            if (std::optional<msg::Message> refusal = RefuseExtension(kAnyByteField))
                return std::move(*refusal);
            continue;
        }
        const ChecksumKind* pKind = FindChecksumField(strField);
        if (pKind == nullptr)
            continue;
        if (std::optional<msg::Message> refusal = RefuseExtension(pKind->pszName))
            return std::move(*refusal);
        // The checksum is already counted as one of nFields, so only its extra width is added
        // here; CRC32 adds 3.
        nExtra += pKind->nWidth - 1;
    }
    return nExtra;
}

const ChecksumKind* FindChecksumField(const std::string& strField)
{
    if (!ExtractBetween(strField, '"', '"', false).empty() || HasHexSuffix(strField))
        return nullptr;
    return FindChecksumName(strField);
}

bool IsAnyByteField(std::string_view field)
{
    return field == kAnyByteField;
}

int CScript::GetQuotedLength(const std::string& strData, const std::string& strEmptied, int& nTotal)
{
    const int nTexts = CountFields(strEmptied, '"', "#") / 2;
    // Splitting the data at double quotes, piece 2k + 1 is the k-th quoted text.
    std::size_t nPos = 0;
    int nSum = 0;
    for (int k = 0; k < nTexts; ++k) {
        // Skips the piece before a quote, so the next piece is the text inside the quotes: for
        // 1,"AB",2 the skipped piece is 1, and the text is AB.
        NextField(strData, '"', nPos);
        const std::string_view text = NextField(strData, '"', nPos);
        // An empty text "" makes the count -1, so CompileData refuses the line with
        // kQuotedTextError.
        if (text.empty()) {
            nTotal = 0;
            return -1;
        }
        nSum += static_cast<int>(text.size());
    }
    nTotal = nSum;
    return nTexts;
}

bool CScript::ParseBcc(const std::string& strField, int n, int nPos)
{
    int a = 0;
    int b = 0;
    if (!ReadChecksumRange(strField, 3, nPos, a, b))
        return false;
    if (n < 0 || n >= kMaxPackets)
        return false;
    PacketDef& packet = m_packets[static_cast<std::size_t>(n)];
    // The BCC byte is written at nPos, so nPos must lie inside the buffer.
    if (!packet.pData || nPos >= packet.nLength)
        return false;
    StoreChecksum(EChecksum::Bcc, n, a, b, nPos, 1);
    return true;
}

bool CScript::ParseChecksum(const std::string& strField, const ChecksumKind& kind, int n, int nPos)
{
    int a = 0;
    int b = 0;
    if (!ReadChecksumRange(strField, std::strlen(kind.pszName), nPos, a, b))
        return false;
    if (n < 0 || n >= kMaxPackets)
        return false;
    PacketDef& packet = m_packets[static_cast<std::size_t>(n)];
    // All nWidth bytes of the checksum must fit inside the buffer from nPos on.
    if (!packet.pData || nPos < 0 || nPos + kind.nWidth > packet.nLength)
        return false;
    StoreChecksum(kind.eKind, n, a, b, nPos, kind.nWidth);
    return true;
}

void CScript::StoreChecksum(EChecksum eKind, int n, int a, int b, int nPos, int nWidth)
{
    PacketDef& packet = m_packets[static_cast<std::size_t>(n)];
    bool bKnown = true;
    // Looks for an any-byte in a..b and stops at the first one found.
    for (int i = a; i <= b && bKnown; ++i)
        bKnown = !packet.IsAnyByte(i);
    if (bKnown) {
        // The range ends before nPos, so the checksum never reads its own bytes while writing
        // them.
        ComputeChecksum(eKind, packet.pData.get(), a, b, packet.pData.get() + nPos);
        return;
    }
    // Its bytes are unknown until they arrive: a later checksum over them is checked too.
    for (int i = nPos; i < nPos + nWidth; ++i)
        packet.anyBytes[static_cast<std::size_t>(i)] = true;
    packet.checkedSums.push_back({eKind, a, b, nPos, nWidth});
}

void CScript::FreePackets()
{
    // Every entry of the table is reset, not only the defined ones.
    for (PacketDef& packet : m_packets) {
        packet.pData.reset();
        packet.nLength = 0;
        packet.anyBytes.clear();
        packet.checkedSums.clear();
    }
}

unsigned char XorBytes(const unsigned char* pData, int a, int b)
{
    unsigned char nXor = 0;
    // The range is inclusive: XorBytes(p, 0, 2) gives p[0]^p[1]^p[2]. When a > b the result is 0.
    for (int i = a; i <= b; ++i)
        nXor = static_cast<unsigned char>(nXor ^ pData[i]);
    return nXor;
}

} // namespace pakrun
