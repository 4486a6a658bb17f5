#include "text/Cp932Codec.h"

#include "log/LogFormat.h"
#include "script/Cp932Bytes.h"
#include "text/Cp932Converter.h"
#include "text/Cp932Table.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace pakrun {

namespace {

constexpr const char* kCodecName = kCp932CodecName;

void SetBreakStyle(Cp932File& file, const std::array<int, 3>& counts)
{
    int nKinds = 0;
    size_t best = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        nKinds += counts[i] > 0 ? 1 : 0;
        if (counts[i] > counts[best])
            best = i;
    }
    file.eBreak = static_cast<ELineBreak>(best);
    file.bMixedBreaks = nKinds > 1;
}

// The converters' error flags stay set once raised (resetState does not clear them with
// ICU), so the one-character helpers judge by what comes out, never by hasError.

/// The character one complete CP932 sequence stands for, or U+FFFD when it stands for none.
QChar DecodeOne(CCp932Decoder& decoder, const char* p, int nLength)
{
    const QString str = decoder.decode(QByteArrayView(p, nLength));
    // ICU substitutes U+FFFD or SUB (0x1A); no double-byte sequence stands for SUB.
    if (str.size() != 1 || str[0] == QChar(0xFFFD) || (nLength == 2 && str[0] == QChar(0x1A)))
        return QChar(0xFFFD);
    return str[0];
}

/// The CP932 bytes of one character; bOk false when CP932 has none for it. ICU writes a
/// character it cannot encode as its substitute FC FC, an unassigned pair.
QByteArray EncodeOne(CCp932Encoder& encoder, CCp932Decoder& decoder, QStringView str, bool& bOk)
{
    QByteArray ba = encoder.encode(str);
    bOk = ba != QByteArrayLiteral("\xFC\xFC") && QString(decoder.decode(ba)) == str;
    return ba;
}

/// The bytes that the character at str[i] keeps, when it is one of the kept bytes.
std::optional<QByteArray> KeptBytesAt(QStringView str, qsizetype i)
{
    if (!str[i].isHighSurrogate() || i + 1 >= str.size() || !str[i + 1].isLowSurrogate())
        return std::nullopt;
    const char32_t nCodePoint = QChar::surrogateToUcs4(str[i], str[i + 1]);
    if (!IsKeptBytes(nCodePoint))
        return std::nullopt;
    const char32_t nValue = nCodePoint - kKeptByteBase;
    if (nValue <= 0xFF)
        return QByteArray(1, static_cast<char>(nValue));
    const char pair[] = {static_cast<char>(nValue >> 8), static_cast<char>(nValue & 0xFF)};
    return QByteArray(pair, sizeof pair);
}

/// A quick test before the slow walk: kept bytes need a high surrogate of plane 15.
bool MayHoldKeptBytes(QStringView str)
{
    return std::any_of(str.begin(), str.end(), [](QChar ch) { return ch.unicode() >= 0xDB80 && ch.unicode() <= 0xDBBF; });
}

/// Decodes CP932 bytes by table look-ups. Bytes that stand for no character become kept
/// bytes (bKeep) or one U+FFFD each. For a file (pFile given), every line break becomes '\n'
/// and is counted, and the first bad line and the characters written in their second form
/// are noted as in Cp932File.
class CTableDecoder {
public:
    CTableDecoder(bool bKeep, Cp932File* pFile) : m_table(CCp932CharTable::Get()), m_bKeep(bKeep), m_pFile(pFile) {}

    QString Decode(const char* pBytes, qsizetype nSize)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
        // Pairs never give more characters than bytes; a kept single byte gives two.
        m_str.resize(nSize);
        m_pOut = m_str.data();
        m_pEnd = m_pOut + m_str.size();
        for (qsizetype i = 0; i < nSize;) {
            const unsigned char c = p[i];
            if (m_pFile && (c == '\r' || c == '\n')) {
                i += Break(p, nSize, i);
                continue;
            }
            if (IsCp932LeadByte(c) && i + 1 < nSize && IsCp932TrailByte(p[i + 1])) {
                TakePair(c, p[i + 1], nSize - i);
                i += 2;
                continue;
            }
            const char16_t ch = m_table.Single(c);
            if (ch == CCp932CharTable::kNone)
                TakeNone(kKeptByteBase + c, nSize - i);
            else
                *m_pOut++ = QChar(ch);
            ++i;
        }
        m_str.truncate(m_pOut - m_str.data());
        if (m_pFile)
            NoteMixedForms();
        return std::move(m_str);
    }

    const std::array<int, 3>& BreakCounts() const { return m_breaks; }

private:
    /// The line break at p[i]: written as '\n', counted; returns how many bytes it takes.
    qsizetype Break(const unsigned char* p, qsizetype nSize, qsizetype i)
    {
        const bool bCrLf = p[i] == '\r' && i + 1 < nSize && p[i + 1] == '\n';
        const ELineBreak eBreak = bCrLf ? ELineBreak::CrLf : p[i] == '\r' ? ELineBreak::Cr : ELineBreak::Lf;
        ++m_breaks[static_cast<std::size_t>(eBreak)];
        *m_pOut++ = QLatin1Char('\n');
        ++m_nLine;
        return bCrLf ? 2 : 1;
    }

    void TakePair(unsigned char b, unsigned char t, qsizetype nLeft)
    {
        const char16_t ch = m_table.Pair(b, t);
        if (ch == CCp932CharTable::kNone) {
            TakeNone(kKeptByteBase + (char32_t{b} << 8) + t, nLeft);
            return;
        }
        *m_pOut++ = QChar(ch);
        bool bSecond = false;
        if (m_pFile && m_table.IsTwoFormPair(b, t, bSecond))
            NoteForm(ch, b, t, bSecond);
    }

    /// Bytes that stand for no character, as nKept when they are kept; nLeft bytes are left
    /// to decode from theirs on, and the text keeps room for at least as many characters.
    void TakeNone(char32_t nKept, qsizetype nLeft)
    {
        if (m_pFile && m_pFile->nBadLine < 0)
            m_pFile->nBadLine = m_nLine;
        if (!m_bKeep) {
            *m_pOut++ = QChar(CCp932CharTable::kNone);
            return;
        }
        if (m_pEnd - m_pOut < nLeft + 1) {
            const qsizetype nAt = m_pOut - m_str.data();
            m_str.resize(nAt + nLeft + nLeft / 8 + 16);
            m_pOut = m_str.data() + nAt;
            m_pEnd = m_str.data() + m_str.size();
        }
        *m_pOut++ = QChar(QChar::highSurrogate(nKept));
        *m_pOut++ = QChar(QChar::lowSurrogate(nKept));
    }

    void NoteForm(char16_t ch, unsigned char b, unsigned char t, bool bSecond)
    {
        if (!bSecond) {
            m_firstSeen.insert(ch);
            return;
        }
        const char pair[] = {static_cast<char>(b), static_cast<char>(t)};
        const auto it = m_pFile->forms.constFind(ch);
        if (it == m_pFile->forms.constEnd())
            m_pFile->forms.insert(ch, QByteArray(pair, 2));
        else if (*it != QByteArrayView(pair, 2))
            m_pFile->bMixedForms = true;
    }

    /// A character written in its second form that the text also wrote in the first is mixed.
    void NoteMixedForms()
    {
        for (auto it = m_pFile->forms.cbegin(); it != m_pFile->forms.cend(); ++it) {
            if (m_firstSeen.contains(it.key()))
                m_pFile->bMixedForms = true;
        }
    }

    const CCp932CharTable& m_table;
    bool m_bKeep;
    Cp932File* m_pFile;
    QString m_str;
    QChar* m_pOut = nullptr;
    QChar* m_pEnd = nullptr;
    int m_nLine = 0;
    std::array<int, 3> m_breaks{};
    QSet<char16_t> m_firstSeen;
};

/// Length (1 or 2) of the UTF-16 code point at str[i].
qsizetype CodePointLength(const QString& str, qsizetype i)
{
    return str[i].isHighSurrogate() && i + 1 < str.size() && str[i + 1].isLowSurrogate() ? 2 : 1;
}

/// The first character of str[nStart..nEnd) without a CP932 form, or -1.
int FirstUnencodableIn(const QString& str, qsizetype nStart, qsizetype nEnd, CCp932Encoder& encoder,
                       CCp932Decoder& decoder)
{
    for (qsizetype i = nStart; i < nEnd;) {
        const qsizetype nLength = CodePointLength(str, i);
        if (KeptBytesAt(str, i)) {
            i += nLength;
            continue;
        }
        bool bOk = false;
        EncodeOne(encoder, decoder, QStringView(str).mid(i, nLength), bOk);
        if (!bOk)
            return static_cast<int>(i);
        i += nLength;
    }
    return -1;
}

} // namespace

QByteArray LineBreakBytes(ELineBreak eBreak)
{
    switch (eBreak) {
    case ELineBreak::Lf: return QByteArrayLiteral("\n");
    case ELineBreak::Cr: return QByteArrayLiteral("\r");
    case ELineBreak::CrLf: break;
    }
    return QByteArrayLiteral("\r\n");
}

Cp932File DecodeCp932File(const QByteArray& baBytes)
{
    Cp932File file;
    CTableDecoder decoder(true, &file);
    file.strText = decoder.Decode(baBytes.constData(), baBytes.size());
    SetBreakStyle(file, decoder.BreakCounts());
    return file;
}

QByteArray EncodeCp932File(const QString& strText, ELineBreak eBreak,
                           const QHash<char16_t, QByteArray>& forms)
{
    CCp932Encoder encoder(kCodecName);
    QByteArray baJoined;
    if (forms.isEmpty() && !MayHoldKeptBytes(strText)) {
        baJoined = encoder.encode(strText);
    } else {
        // The text between the characters written in their own bytes goes through the encoder.
        qsizetype nStart = 0;
        for (qsizetype i = 0; i < strText.size(); ++i) {
            std::optional<QByteArray> own = KeptBytesAt(strText, i);
            const qsizetype nLength = own ? 2 : 1;
            if (!own) {
                const auto it = forms.find(strText[i].unicode());
                if (it == forms.end())
                    continue;
                own = *it;
            }
            baJoined += encoder.encode(QStringView(strText).mid(nStart, i - nStart));
            baJoined += *own;
            i += nLength - 1;
            nStart = i + 1;
        }
        baJoined += encoder.encode(QStringView(strText).mid(nStart));
    }
    if (eBreak == ELineBreak::Lf)
        return baJoined;
    // LF never occurs inside a double-byte character or kept bytes, so every LF byte is a
    // line break.
    return baJoined.replace('\n', LineBreakBytes(eBreak));
}

int FindUnencodable(const QString& str)
{
    std::optional<CCp932Encoder> encoder(std::in_place, kCodecName);
    std::optional<CCp932Decoder> decoder(std::in_place, kCodecName);
    // Pieces of a few thousand characters (never splitting a surrogate pair) are checked
    // whole; a piece that fails is walked a character at a time. The error flags stay set
    // once raised, so the converters are made anew after such a piece.
    constexpr qsizetype kPiece = 4096;
    for (qsizetype nStart = 0; nStart < str.size();) {
        qsizetype nEnd = std::min(str.size(), nStart + kPiece);
        if (nEnd < str.size() && str[nEnd - 1].isHighSurrogate())
            ++nEnd;
        const QStringView piece = QStringView(str).mid(nStart, nEnd - nStart);
        const QByteArray ba = encoder->encode(piece);
        if (encoder->hasError() || QString(decoder->decode(ba)) != piece || decoder->hasError()) {
            const int nBad = FirstUnencodableIn(str, nStart, nEnd, *encoder, *decoder);
            if (nBad >= 0)
                return nBad;
            encoder.emplace(kCodecName);
            decoder.emplace(kCodecName);
        }
        nStart = nEnd;
    }
    return -1;
}

QByteArray ToCp932(const QString& str)
{
    CCp932Encoder encoder(kCodecName);
    QByteArray ba = encoder.encode(str);
    if (!encoder.hasError())
        return ba;
    ba.clear();
    CCp932Decoder decoder(kCodecName);
    for (qsizetype i = 0; i < str.size();) {
        const qsizetype nLength = CodePointLength(str, i);
        if (const std::optional<QByteArray> kept = KeptBytesAt(str, i)) {
            ba += *kept;
            i += nLength;
            continue;
        }
        bool bOk = false;
        const QByteArray baOne = EncodeOne(encoder, decoder, QStringView(str).mid(i, nLength), bOk);
        ba += bOk ? baOne : QByteArrayLiteral("?");
        i += nLength;
    }
    return ba;
}

QString FromCp932(const QByteArray& baBytes)
{
    return CTableDecoder(false, nullptr).Decode(baBytes.constData(), baBytes.size());
}

QString DecodeKeepingBytes(const char* p, qsizetype nSize)
{
    return CTableDecoder(true, nullptr).Decode(p, nSize);
}

bool IsPakrunLog(const QByteArray& baBytes)
{
    return baBytes.startsWith(QByteArrayView(logformat::kTitleStart.data(), static_cast<qsizetype>(logformat::kTitleStart.size())));
}

CCp932CharReader::CCp932CharReader() : m_decoder(kCodecName)
{
}

QChar CCp932CharReader::Read(const char* p, qsizetype nSize, int& nLength)
{
    const auto c = static_cast<unsigned char>(p[0]);
    nLength = 1;
    if (c < 0x80 && c != 0x1A && c != 0x1C && c != 0x7F)
        return QChar(c);
    // Also the three control bytes that CP932 maps to one another's characters.
    if (IsCp932SingleByte(c))
        return DecodeOne(m_decoder, p, 1);
    if (IsCp932LeadByte(c) && nSize > 1 && IsCp932TrailByte(static_cast<unsigned char>(p[1]))) {
        nLength = 2;
        return DecodeOne(m_decoder, p, 2);
    }
    return QChar(0xFFFD);
}

} // namespace pakrun
