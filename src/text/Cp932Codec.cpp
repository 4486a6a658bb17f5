#include "text/Cp932Codec.h"

#include "log/LogFormat.h"
#include "script/Cp932Bytes.h"
#include "script/TextLines.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <optional>

namespace pakrun {

namespace {

// ICU's Windows-31J: Shift-JIS with the NEC and IBM extensions and '\' and '~' as ASCII.
constexpr const char* kCodecName = "windows-31j";

/// The bytes joined by LF alone, with the kinds of line break counted.
struct SplitLines {
    QByteArray baJoined;
    std::array<int, 3> counts{};  ///< by ELineBreak
};

SplitLines JoinWithLf(const QByteArray& baBytes)
{
    SplitLines split;
    split.baJoined.reserve(baBytes.size());
    const char* p = baBytes.constData();
    const auto nSize = static_cast<std::size_t>(baBytes.size());
    for (std::size_t nStart = 0; nStart < nSize;) {
        const LineEnd end = FindLineEnd(p, nSize, nStart);
        split.baJoined.append(p + nStart, static_cast<qsizetype>(end.nEnd - nStart));
        if (end.nNext == end.nEnd)
            break;
        const ELineBreak eBreak = end.nNext - end.nEnd == 2 ? ELineBreak::CrLf
                                  : p[end.nEnd] == '\r'   ? ELineBreak::Cr
                                                          : ELineBreak::Lf;
        ++split.counts[static_cast<size_t>(eBreak)];
        split.baJoined.append('\n');
        nStart = end.nNext;
    }
    return split;
}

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
QChar DecodeOne(QStringDecoder& decoder, const char* p, int nLength)
{
    const QString str = decoder.decode(QByteArrayView(p, nLength));
    // ICU substitutes U+FFFD or SUB (0x1A); no double-byte sequence stands for SUB.
    if (str.size() != 1 || str[0] == QChar(0xFFFD) || (nLength == 2 && str[0] == QChar(0x1A)))
        return QChar(0xFFFD);
    return str[0];
}

/// The CP932 bytes of one character; bOk false when CP932 has none for it. ICU writes a
/// character it cannot encode as its substitute FC FC, an unassigned pair.
QByteArray EncodeOne(QStringEncoder& encoder, QStringDecoder& decoder, QStringView str, bool& bOk)
{
    QByteArray ba = encoder.encode(str);
    bOk = ba != QByteArrayLiteral("\xFC\xFC") && QString(decoder.decode(ba)) == str;
    return ba;
}

/// The value that kept bytes at p (nLength 1 or 2 of them) are stored under.
char32_t KeptCodePoint(const char* p, int nLength)
{
    const auto c0 = static_cast<unsigned char>(p[0]);
    if (nLength == 1)
        return kKeptByteBase + c0;
    return kKeptByteBase + (static_cast<char32_t>(c0) << 8) + static_cast<unsigned char>(p[1]);
}

void AppendCodePoint(QString& str, char32_t nCodePoint)
{
    str += QChar(QChar::highSurrogate(nCodePoint));
    str += QChar(QChar::lowSurrogate(nCodePoint));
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

/// What the slow walk over the lines that failed the quick round trip has found.
struct SlowWalk {
    CCp932CharReader reader;
    QStringDecoder decoder{kCodecName};
    QStringEncoder encoder{kCodecName};
    QSet<char16_t> canonicalSeen;  ///< characters with a second form, seen in the first
};

/// Walks one line (nLine, bytes p[0..n)) a character at a time: the first bad line, and the
/// characters written in their second form.
void AnalyseLine(const char* p, int n, int nLine, SlowWalk& walk, Cp932File& file)
{
    for (int i = 0; i < n;) {
        int nLength = 1;
        const QChar ch = walk.reader.Read(p + i, n - i, nLength);
        if (ch == QChar(0xFFFD) && file.nBadLine < 0)
            file.nBadLine = nLine;
        if (nLength == 1 || ch == QChar(0xFFFD)) {
            i += nLength;
            continue;
        }
        bool bOk = false;
        const QByteArray baCanonical = EncodeOne(walk.encoder, walk.decoder, QStringView(&ch, 1), bOk);
        const QByteArray baHere(p + i, 2);
        if (baCanonical == baHere) {
            walk.canonicalSeen.insert(ch.unicode());
        } else {
            auto it = file.forms.find(ch.unicode());
            if (it == file.forms.end())
                file.forms.insert(ch.unicode(), baHere);
            else if (*it != baHere)
                file.bMixedForms = true;
        }
        i += 2;
    }
}

/// Decodes line by line: lines that pass the quick round trip are taken as they are, the
/// others are walked a character at a time.
void DecodeByLines(const QByteArray& baJoined, Cp932File& file)
{
    QStringDecoder decoder(kCodecName);
    QStringEncoder encoder(kCodecName);
    SlowWalk walk;
    QList<QPair<qsizetype, qsizetype>> quickLines;  ///< where they stand in the text
    file.strText.clear();
    file.strText.reserve(baJoined.size());
    int nLine = 0;
    for (qsizetype nStart = 0; nStart < baJoined.size(); ++nLine) {
        // Each piece ends with its LF, so no lead byte waits in the decoder for the next.
        const qsizetype nLf = baJoined.indexOf('\n', nStart);
        const qsizetype nEnd = nLf < 0 ? baJoined.size() : nLf + 1;
        const QByteArrayView piece(baJoined.constData() + nStart, nEnd - nStart);
        const QString strPiece = decoder.decode(piece);
        // Judged by the round trip alone: the converters' error flags stay set once raised.
        // U+FFFD comes back as FC FC, an unassigned pair, so it never passes.
        if (!strPiece.contains(QChar(0xFFFD)) && QByteArray(encoder.encode(strPiece)) == piece) {
            quickLines.append({file.strText.size(), strPiece.size()});
            file.strText += strPiece;
        } else {
            AnalyseLine(piece.data(), static_cast<int>(piece.size()), nLine, walk, file);
            file.strText += DecodeKeepingBytes(piece.data(), piece.size());
        }
        nStart = nEnd;
    }
    // A character that the file also wrote in its first form, in any line, is mixed.
    for (auto it = file.forms.cbegin(); it != file.forms.cend(); ++it) {
        if (walk.canonicalSeen.contains(it.key()))
            file.bMixedForms = true;
    }
    if (file.forms.isEmpty())
        return;
    for (const auto& [nAt, nLength] : quickLines) {
        for (const QChar ch : QStringView(file.strText).mid(nAt, nLength)) {
            if (file.forms.contains(ch.unicode()))
                file.bMixedForms = true;
        }
    }
}

/// Length (1 or 2) of the UTF-16 code point at str[i].
qsizetype CodePointLength(const QString& str, qsizetype i)
{
    return str[i].isHighSurrogate() && i + 1 < str.size() && str[i + 1].isLowSurrogate() ? 2 : 1;
}

/// The first character of str[nStart..nEnd) without a CP932 form, or -1.
int FirstUnencodableIn(const QString& str, qsizetype nStart, qsizetype nEnd, QStringEncoder& encoder,
                       QStringDecoder& decoder)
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
    const SplitLines split = JoinWithLf(baBytes);
    SetBreakStyle(file, split.counts);

    QStringDecoder decoder(kCodecName);
    file.strText = decoder.decode(split.baJoined);
    // The round trip also catches a lone lead byte at the end, which the decoder swallows.
    QStringEncoder encoder(kCodecName);
    const QByteArray baBack = encoder.encode(file.strText);
    if (decoder.hasError() || encoder.hasError() || baBack != split.baJoined)
        DecodeByLines(split.baJoined, file);
    return file;
}

QByteArray EncodeCp932File(const QString& strText, ELineBreak eBreak,
                           const QHash<char16_t, QByteArray>& forms)
{
    QStringEncoder encoder(kCodecName);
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
    std::optional<QStringEncoder> encoder(std::in_place, kCodecName);
    std::optional<QStringDecoder> decoder(std::in_place, kCodecName);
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
    QStringEncoder encoder(kCodecName);
    QByteArray ba = encoder.encode(str);
    if (!encoder.hasError())
        return ba;
    ba.clear();
    QStringDecoder decoder(kCodecName);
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
    QStringDecoder decoder(kCodecName);
    QString str = decoder.decode(baBytes);
    if (!decoder.hasError() && (baBytes.isEmpty() || !IsCp932LeadByte(static_cast<unsigned char>(baBytes.back()))))
        return str;
    // Decode one sequence at a time so that each bad byte becomes one U+FFFD.
    str.clear();
    CCp932CharReader reader;
    const char* p = baBytes.constData();
    const qsizetype n = baBytes.size();
    for (qsizetype i = 0; i < n;) {
        int nLength = 1;
        str += reader.Read(p + i, n - i, nLength);
        i += nLength;
    }
    return str;
}

QString DecodeKeepingBytes(const char* p, qsizetype nSize)
{
    QString str;
    str.reserve(nSize);
    CCp932CharReader reader;
    for (qsizetype i = 0; i < nSize;) {
        int nLength = 1;
        const QChar ch = reader.Read(p + i, nSize - i, nLength);
        if (ch == QChar(0xFFFD))
            AppendCodePoint(str, KeptCodePoint(p + i, nLength));
        else
            str += ch;
        i += nLength;
    }
    return str;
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
