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

Utf8Piece ToPiece(const QString& str)
{
    Utf8Piece piece;
    const QByteArray utf8 = str.toUtf8();
    piece.nLength = static_cast<unsigned char>(std::min<qsizetype>(utf8.size(), 6));
    std::copy_n(utf8.constData(), piece.nLength, piece.sz);
    return piece;
}

/// What the decoder makes of each single byte and of each lead byte with each next byte.
class CCp932Table {
public:
    CCp932Table()
    {
        QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char ch = static_cast<char>(b);
            const QString str = decoder.decode(QByteArrayView(&ch, 1));
            // A lead byte alone is an incomplete character: the decoder gives nothing.
            m_bLead[b] = str.isEmpty();
            // Most of ASCII stands for itself; the decoder's table moves a few control bytes.
            m_bPlain[b] = str.size() == 1 && str.front().unicode() == b;
            m_single[b] = ToPiece(str);
        }
        for (int b = 0; b < 256; ++b) {
            if (!m_bLead[b])
                continue;
            m_pairs[b] = std::make_unique<std::array<Utf8Piece, 256>>();
            for (int t = 0; t < 256; ++t) {
                // A byte that cannot follow a lead is never itself a lead, so the pair's
                // text is right whether the decoder took the second byte or read it again.
                const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
                (*m_pairs[b])[t] = ToPiece(decoder.decode(QByteArrayView(pair, 2)));
            }
        }
    }

    bool IsPlain(unsigned char b) const { return m_bPlain[b]; }
    bool IsLead(unsigned char b) const { return m_bLead[b]; }
    const Utf8Piece& Single(unsigned char b) const { return m_single[b]; }
    const Utf8Piece& Pair(unsigned char b, unsigned char t) const { return (*m_pairs[b])[t]; }

private:
    std::array<bool, 256> m_bPlain {};
    std::array<bool, 256> m_bLead {};
    std::array<Utf8Piece, 256> m_single {};
    std::array<std::unique_ptr<std::array<Utf8Piece, 256>>, 256> m_pairs;
};

const CCp932Table& Table()
{
    static const CCp932Table table;
    return table;
}

void Append(const Utf8Piece& piece, std::string& strOut)
{
    strOut.append(piece.sz, piece.nLength);
}

} // namespace

void CCp932ToUtf8::Convert(const char* pBytes, std::size_t nSize, std::string& strOut)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
    const unsigned char* const pEnd = p + nSize;
    if (p == pEnd)
        return;
    const CCp932Table& table = Table();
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
