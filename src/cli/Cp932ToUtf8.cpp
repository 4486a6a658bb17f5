#include "cli/Cp932ToUtf8.h"

#include <QStringDecoder>

#include <array>
#include <memory>

namespace pakrun::cli {

namespace {

/// The UTF-8 of one table entry: at most two UTF-16 units of the basic plane.
struct Utf8Piece {
    unsigned char nLength = 0;
    char sz[7] = {};
};

Utf8Piece ToPiece(QString str)
{
    for (QChar& ch : str)
        ch = QChar(ConsoleSafe(ch.unicode()));
    Utf8Piece piece;
    const QByteArray utf8 = str.toUtf8();
    piece.nLength = static_cast<unsigned char>(std::min<qsizetype>(utf8.size(), 6));
    std::copy_n(utf8.constData(), piece.nLength, piece.sz);
    return piece;
}

} // namespace

char16_t ConsoleSafe(char16_t ch)
{
    const bool bControl = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
    return bControl && ch != u'\t' && ch != u'\r' && ch != u'\n' ? char16_t{0xFFFD} : ch;
}

/// What the decoder makes of each single byte and of each lead byte with each next byte.
/// A pair is asked of the decoder when it is first met: a log seldom holds more than a few
/// of the 15,000 pairs, and asking for all of them took milliseconds.
class CCp932Table {
public:
    CCp932Table() : m_decoder("CP932", QStringConverter::Flag::Stateless)
    {
        for (int b = 0; b < 256; ++b) {
            const char ch = static_cast<char>(b);
            const QString str = m_decoder.decode(QByteArrayView(&ch, 1));
            // A lead byte alone is an incomplete character: the decoder gives nothing.
            m_bLead[b] = str.isEmpty();
            // Most of ASCII stands for itself; the decoder's table moves a few control bytes,
            // and the console is given no control byte but TAB, CR and LF.
            m_bPlain[b] = str.size() == 1 && str.front().unicode() == b && ConsoleSafe(str.front().unicode()) == b;
            m_single[b] = ToPiece(str);
        }
    }

    bool IsPlain(unsigned char b) const { return m_bPlain[b]; }
    bool IsLead(unsigned char b) const { return m_bLead[b]; }
    const Utf8Piece& Single(unsigned char b) const { return m_single[b]; }

    const Utf8Piece& Pair(unsigned char b, unsigned char t)
    {
        std::unique_ptr<std::array<Utf8Piece, 256>>& pRow = m_pairs[b];
        if (!pRow)
            pRow = std::make_unique<std::array<Utf8Piece, 256>>();
        // Every pair gives some text (a character or a replacement), so an empty entry is
        // one not asked yet.
        Utf8Piece& piece = (*pRow)[t];
        if (piece.nLength == 0) {
            // A byte that cannot follow a lead is never itself a lead, so the pair's text is
            // right whether the decoder took the second byte or read it again.
            const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
            piece = ToPiece(m_decoder.decode(QByteArrayView(pair, 2)));
        }
        return piece;
    }

private:
    QStringDecoder m_decoder;
    std::array<bool, 256> m_bPlain {};
    std::array<bool, 256> m_bLead {};
    std::array<Utf8Piece, 256> m_single {};
    std::array<std::unique_ptr<std::array<Utf8Piece, 256>>, 256> m_pairs;
};

namespace {

void Append(const Utf8Piece& piece, std::string& strOut)
{
    strOut.append(piece.sz, piece.nLength);
}

} // namespace

CCp932ToUtf8::CCp932ToUtf8() = default;
CCp932ToUtf8::~CCp932ToUtf8() = default;

void CCp932ToUtf8::Convert(const char* pBytes, std::size_t nSize, std::string& strOut)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
    const unsigned char* const pEnd = p + nSize;
    if (p == pEnd)
        return;
    if (!m_pTable)
        m_pTable = std::make_unique<CCp932Table>();
    CCp932Table& table = *m_pTable;
    if (m_nPendingLead >= 0) {
        Append(table.Pair(static_cast<unsigned char>(m_nPendingLead), *p++), strOut);
        m_nPendingLead = -1;
    }
    while (p < pEnd) {
        // Runs of bytes that stand for themselves go over as they are.
        const unsigned char* pRun = p;
        while (p < pEnd && table.IsPlain(*p))
            ++p;
        strOut.append(reinterpret_cast<const char*>(pRun), static_cast<std::size_t>(p - pRun));
        if (p == pEnd)
            break;
        if (!table.IsLead(*p)) {
            Append(table.Single(*p++), strOut);
        } else if (p + 1 < pEnd) {
            Append(table.Pair(p[0], p[1]), strOut);
            p += 2;
        } else {
            m_nPendingLead = *p++;
        }
    }
}

} // namespace pakrun::cli
