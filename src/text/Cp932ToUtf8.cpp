#include "text/Cp932ToUtf8.h"

#include "script/Cp932Bytes.h"
#include "text/Cp932Table.h"

#include <QString>

#include <algorithm>
#include <array>
#include <memory>

namespace pakrun {

namespace {

/// The UTF-8 of one table entry: at most two UTF-16 units of the basic plane.
struct Utf8Piece {
    unsigned char nLength = 0;
    char sz[7] = {};
};

} // namespace

/// What each single byte and each lead byte with each next byte stand for. A pair is read
/// when it is first met: a log seldom holds more than a few of the 15,000 pairs.
class CCp932Utf8Table {
public:
    explicit CCp932Utf8Table(char16_t (*pfnShown)(char16_t)) : m_pfnShown(pfnShown)
    {
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            if (IsCp932LeadByte(c))
                continue;
            const QString str = Read(c, -1);
            // Most of ASCII stands for itself; the codec moves a few control bytes, and
            // pfnShown may replace others.
            m_bPlain[c] = str.size() == 1 && str.front().unicode() == c;
            m_single[c] = ToPiece(str);
        }
    }

    bool IsPlain(unsigned char b) const { return m_bPlain[b]; }
    const Utf8Piece& Single(unsigned char b) const { return m_single[b]; }

    const Utf8Piece& Pair(unsigned char b, unsigned char t)
    {
        std::unique_ptr<std::array<Utf8Piece, 256>>& pRow = m_pairs[b];
        if (!pRow)
            pRow = std::make_unique<std::array<Utf8Piece, 256>>();
        // Every pair gives some text (a character or a replacement), so an empty entry is
        // one not read yet.
        Utf8Piece& piece = (*pRow)[t];
        if (piece.nLength == 0)
            piece = ToPiece(Read(b, t));
        return piece;
    }

private:
    /// The text of byte b, or of b and t (t >= 0), with pfnShown applied. A byte that cannot
    /// follow a lead is read on its own right after the lead.
    QString Read(unsigned char b, int t) const
    {
        const auto c = static_cast<unsigned char>(t);
        if (t >= 0 && IsCp932TrailByte(c))
            return Shown(m_chars.Pair(b, c));
        QString str = Shown(m_chars.Single(b));
        if (t >= 0)
            str += Shown(m_chars.Single(c));
        return str;
    }

    QString Shown(char16_t ch) const { return QString(QChar(m_pfnShown ? m_pfnShown(ch) : ch)); }

    static Utf8Piece ToPiece(const QString& str)
    {
        Utf8Piece piece;
        const QByteArray utf8 = str.toUtf8();
        piece.nLength = static_cast<unsigned char>(std::min<qsizetype>(utf8.size(), 6));
        std::copy_n(utf8.constData(), piece.nLength, piece.sz);
        return piece;
    }

    char16_t (*m_pfnShown)(char16_t);
    const CCp932CharTable& m_chars = CCp932CharTable::Get();
    std::array<bool, 256> m_bPlain {};
    std::array<Utf8Piece, 256> m_single {};
    std::array<std::unique_ptr<std::array<Utf8Piece, 256>>, 256> m_pairs;
};

namespace {

void Append(const Utf8Piece& piece, std::string& strOut)
{
    strOut.append(piece.sz, piece.nLength);
}

} // namespace

CCp932ToUtf8::CCp932ToUtf8(char16_t (*pfnShown)(char16_t)) : m_pfnShown(pfnShown)
{
}

CCp932ToUtf8::~CCp932ToUtf8() = default;

void CCp932ToUtf8::Convert(const char* pBytes, std::size_t nSize, std::string& strOut)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
    const unsigned char* const pEnd = p + nSize;
    if (p == pEnd)
        return;
    if (!m_pTable)
        m_pTable = std::make_unique<CCp932Utf8Table>(m_pfnShown);
    CCp932Utf8Table& table = *m_pTable;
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
        if (!IsCp932LeadByte(*p)) {
            Append(table.Single(*p++), strOut);
        } else if (p + 1 < pEnd) {
            Append(table.Pair(p[0], p[1]), strOut);
            p += 2;
        } else {
            m_nPendingLead = *p++;
        }
    }
}

} // namespace pakrun
