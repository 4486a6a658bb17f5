/*
 * Builds, once per program, what each CP932 byte and each lead/trail pair decodes to, read through
 * CCp932CharReader. Each decoded pair is then encoded back: a pair the encoder writes as other
 * bytes is flagged kSecondForm, and the encoder's own bytes for that character kFirstForm, which
 * is what IsTwoFormPair reports.
 */
#include "text/Cp932Table.h"

#include "script/Cp932Bytes.h"
#include "text/Cp932Codec.h"
#include "text/Cp932Converter.h"

#include <QByteArray>
#include <QSet>

namespace pakrun {

const CCp932CharTable& CCp932CharTable::Get()
{
    static const CCp932CharTable table;
    return table;
}

CCp932CharTable::CCp932CharTable() : m_pairs(256 * 256, kNone), m_flags(256 * 256, 0)
{
    CCp932CharReader reader;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        int nLength = 1;
        // All 256 bytes are read alone, lead bytes too, so Single has an entry even for a lead
        // byte with no trail byte after it.
        m_single[static_cast<std::size_t>(b)] = reader.Read(&c, 1, nLength).unicode();
    }
    // Each pair is asked once; a character whose pairs the encoder does not all give back
    // has a second form, and its pairs are marked.
    CCp932Encoder encoder(kCp932CodecName);
    QSet<char16_t> secondForms;
    for (int b = 0; b < 256; ++b) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(b)))
            continue;
        for (int t = 0; t < 256; ++t) {
            if (!IsCp932TrailByte(static_cast<unsigned char>(t)))
                continue;
            const char pair[] = {static_cast<char>(b), static_cast<char>(t)};
            int nLength = 2;
            const QChar ch = reader.Read(pair, 2, nLength);
            const std::size_t nIndex = Index(static_cast<unsigned char>(b), static_cast<unsigned char>(t));
            m_pairs[nIndex] = ch.unicode();
            if (ch.unicode() == kNone)
                continue;
            // Encoding the character back must give exactly this pair; any other bytes mean this
            // pair is the form the encoder does not choose.
            if (QByteArray(encoder.encode(QStringView(&ch, 1))) != QByteArrayView(pair, 2)) {
                m_flags[nIndex] = kSecondForm;
                secondForms.insert(ch.unicode());
            }
        }
    }
    // The encoder's own form of each such character.
    for (const char16_t nChar : secondForms) {
        const QChar ch(nChar);
        const QByteArray ba = encoder.encode(QStringView(&ch, 1));
        // Only a two-byte result names a pair to flag.
        if (ba.size() == 2)
            m_flags[Index(static_cast<unsigned char>(ba[0]), static_cast<unsigned char>(ba[1]))] |= kFirstForm;
    }
}

} // namespace pakrun
