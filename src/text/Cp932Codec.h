#pragma once
// CP932 (Windows Shift-JIS) text: decoding a file with its line breaks remembered, and
// encoding a text back so that nothing the user did not change comes out different.

#include "text/Cp932Converter.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace pakrun {

enum class ELineBreak { CrLf, Lf, Cr };

/// The bytes a line break of this kind is written as.
QByteArray LineBreakBytes(ELineBreak eBreak);

/// A CP932 file as the editor takes it, with what is needed to write it back the same way.
struct Cp932File {
    QString strText;                  ///< the lines, joined by '\n'
    ELineBreak eBreak = ELineBreak::CrLf;  ///< the break used most (CR LF when there is none)
    bool bMixedBreaks = false;        ///< more than one kind of line break was used
    int nBadLine = -1;                ///< 0-based line of the first bytes that are not CP932
    /// Characters that CP932 can write in two ways (NEC and IBM extensions) and that the
    /// file wrote in the form the encoder does not choose: their bytes as in the file.
    QHash<char16_t, QByteArray> forms;
    bool bMixedForms = false;         ///< such a character was written in more than one form
    bool IsValid() const { return nBadLine < 0; }
};

/// Bytes that stand for no CP932 character are kept in the text as characters of their own
/// in the private use plane 15: a well-formed lead/trail pair that CP932 does not map
/// (85 86) as U+F0000 + 0x8586, any other such byte b as U+F0000 + b. Fonts show them as a
/// box; the encoder writes them back as the very bytes they stand for.
inline constexpr char32_t kKeptByteBase = 0xF0000;
/// True when nCodePoint stands for bytes kept that way.
constexpr bool IsKeptBytes(char32_t nCodePoint)
{
    if (nCodePoint < kKeptByteBase + 0x80 || nCodePoint > kKeptByteBase + 0xFCFC)
        return false;
    const char32_t nValue = nCodePoint - kKeptByteBase;
    if (nValue <= 0xFF)
        return true;
    const char32_t nLead = nValue >> 8;
    const char32_t nTrail = nValue & 0xFF;
    return ((nLead >= 0x81 && nLead <= 0x9F) || nLead >= 0xE0) && nTrail >= 0x40 && nTrail != 0x7F;
}

/// Decodes a file; bytes that are not CP932 are kept (see kKeptByteBase) and set nBadLine.
Cp932File DecodeCp932File(const QByteArray& baBytes);

/// Decodes CP932 bytes keeping every byte that stands for no character (see
/// kKeptByteBase): EncodeCp932File gives the same bytes back, whatever they were.
QString DecodeKeepingBytes(const char* p, qsizetype nSize);

/// True when baBytes begin as a result log of this program.
bool IsPakrunLog(const QByteArray& baBytes);

/// Encodes strText ('\n' between lines) with eBreak after every line but the last, writing
/// the characters of forms as given there and kept bytes as they were. The caller checks
/// FindUnencodable first.
QByteArray EncodeCp932File(const QString& strText, ELineBreak eBreak,
                           const QHash<char16_t, QByteArray>& forms = {});

/// The index of the first character of str that CP932 cannot hold (kept bytes it can), or -1.
int FindUnencodable(const QString& str);

/// CP932 bytes of str (kept bytes as they were); a character that CP932 cannot hold becomes '?'.
QByteArray ToCp932(const QString& str);
/// The text of CP932 bytes; bytes that are not CP932 become U+FFFD.
QString FromCp932(const QByteArray& baBytes);

/// Reads CP932 bytes one character at a time, as FromCp932 reads them: each byte that
/// begins no character becomes one U+FFFD. Keeps its converter from one call to the next.
class CCp932CharReader {
public:
    CCp932CharReader();
    /// The character that the bytes at p[0..nSize) (nSize >= 1) begin with, and in nLength
    /// how many of them it takes (1, or 2 for a lead byte with its second byte).
    QChar Read(const char* p, qsizetype nSize, int& nLength);

private:
    CCp932Decoder m_decoder;
};

} // namespace pakrun
