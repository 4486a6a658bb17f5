// The document codec keeps every byte: whatever bytes a file holds, decoded and encoded
// again they come back the same, and the bytes that stand for no CP932 character are kept
// as characters of their own that encode to those bytes.

#include "text/Cp932Codec.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pakrun;

namespace {

/// Decodes and encodes baBytes as a document is opened and saved after an edit.
QByteArray RoundTrip(const QByteArray& baBytes, Cp932File& file)
{
    file = DecodeCp932File(baBytes);
    return EncodeCp932File(file.strText, file.eBreak, file.forms);
}

int CountKept(const QString& str)
{
    int nKept = 0;
    for (const uint nCodePoint : str.toUcs4())
        nKept += IsKeptBytes(nCodePoint) ? 1 : 0;
    return nKept;
}

QString Hex(const QByteArray& ba)
{
    return QString::fromLatin1(ba.toHex(' '));
}

/// The reference the table decoder is held to: a walk one character at a time with the
/// codec's own reader, line breaks made '\n', kept bytes (bKeep) or U+FFFD for the bytes of no
/// character; nBadLine the line of the first such bytes.
QString ReadOneByOne(const QByteArray& baBytes, bool bKeep, bool bBreaks, int& nBadLine)
{
    CCp932CharReader reader;
    QString str;
    nBadLine = -1;
    int nLine = 0;
    const char* p = baBytes.constData();
    for (qsizetype i = 0; i < baBytes.size();) {
        if (bBreaks && (p[i] == '\r' || p[i] == '\n')) {
            i += p[i] == '\r' && i + 1 < baBytes.size() && p[i + 1] == '\n' ? 2 : 1;
            str += QLatin1Char('\n');
            ++nLine;
            continue;
        }
        int nLength = 1;
        const QChar ch = reader.Read(p + i, baBytes.size() - i, nLength);
        if (ch == QChar(0xFFFD) && nBadLine < 0)
            nBadLine = nLine;
        if (ch != QChar(0xFFFD) || !bKeep) {
            str += ch;
        } else {
            const auto c0 = static_cast<unsigned char>(p[i]);
            const char32_t nKept = kKeptByteBase + (nLength == 1 ? c0 : (char32_t{c0} << 8) + static_cast<unsigned char>(p[i + 1]));
            str += QString::fromUcs4(&nKept, 1);
        }
        i += nLength;
    }
    return str;
}

/// Random bytes with many lead and trail bytes, line breaks and plain letters.
QByteArray RandomBytes(QRandomGenerator& random, int nSize)
{
    static const QByteArray baChoices("\r\n\x81\x82\x85\x87\x88\x9f\xe0\xed\xee\xfa\xfc\x40\x7f\x80\x9e\xa0\xfd\x1a\x1c Az");
    QByteArray ba(nSize, Qt::Uninitialized);
    for (char& c : ba)
        c = random.bounded(3) == 0 ? static_cast<char>(random.bounded(256)) : baChoices[random.bounded(baChoices.size())];
    return ba;
}

} // namespace

class TestCp932Codec : public QObject {
    Q_OBJECT

private slots:
    void everyBytePairComesBackTheSame()
    {
        // Every pair of bytes between two letters: mapped characters, unmapped pairs such as
        // 85 86, lone lead bytes before any byte, bytes that begin nothing, line breaks of
        // one kind.
        for (int nFirst = 0; nFirst < 256; ++nFirst) {
            for (int nSecond = 0; nSecond < 256; ++nSecond) {
                const char bytes[] = {'x', static_cast<char>(nFirst), static_cast<char>(nSecond), 'y'};
                const QByteArray baBytes(bytes, sizeof bytes);
                Cp932File file;
                const QByteArray baBack = RoundTrip(baBytes, file);
                // LF then CR are two kinds of break, which a save makes one (after asking).
                if (file.bMixedBreaks) {
                    QVERIFY(nFirst == '\n' && nSecond == '\r');
                    continue;
                }
                if (baBack != baBytes)
                    QFAIL(qPrintable(Hex(baBytes) + QStringLiteral(" came back as ") + Hex(baBack)));
                // Only bytes that stand for no character are kept, and then the file says so.
                if (CountKept(file.strText) > 0 && file.IsValid())
                    QFAIL(qPrintable(Hex(baBytes) + QStringLiteral(" kept bytes but counts as valid")));
            }
        }
    }

    void unmappedPairIsOneKeptCharacter_data()
    {
        QTest::addColumn<QByteArray>("baBytes");
        QTest::addColumn<QString>("strText");
        const auto kept = [](char32_t nValue) { return QString::fromUcs4(std::u32string(1, kKeptByteBase + nValue).data(), 1); };
        QTest::newRow("unmapped pair") << QByteArray("a\x85\x86z") << "a" + kept(0x8586) + "z";
        QTest::newRow("lone lead byte before a blank") << QByteArray("\x81 ") << kept(0x81) + " ";
        QTest::newRow("byte 80 and byte FF") << QByteArray("\x80\xff") << kept(0x80) + kept(0xff);
        QTest::newRow("lead byte at the end") << QByteArray("A\x82") << "A" + kept(0x82);
        QTest::newRow("mapped pair beside") << QByteArray("\x82\xa0\x85\x40") << QString::fromUtf16(u"\u3042") + kept(0x8540);
    }

    void unmappedPairIsOneKeptCharacter()
    {
        QFETCH(QByteArray, baBytes);
        QFETCH(QString, strText);
        const Cp932File file = DecodeCp932File(baBytes);
        QCOMPARE(file.strText, strText);
        QVERIFY(!file.IsValid());
        QCOMPARE(FindUnencodable(file.strText), -1);
        QCOMPARE(ToCp932(file.strText), baBytes);
        QCOMPARE(DecodeKeepingBytes(baBytes.constData(), baBytes.size()), strText);
    }

    void tableDecodesAsTheReaderReads()
    {
        // The look-up decoder against the codec read one character at a time, on random
        // streams of lead, trail and odd bytes and line breaks of every kind.
        QRandomGenerator random(932);
        for (int nRound = 0; nRound < 2000; ++nRound) {
            const QByteArray baBytes = RandomBytes(random, random.bounded(1, 200));
            int nBadLine = -1;
            const Cp932File file = DecodeCp932File(baBytes);
            QCOMPARE(file.strText, ReadOneByOne(baBytes, true, true, nBadLine));
            QCOMPARE(file.nBadLine, nBadLine);
            QCOMPARE(DecodeKeepingBytes(baBytes.constData(), baBytes.size()), ReadOneByOne(baBytes, true, false, nBadLine));
            QCOMPARE(FromCp932(baBytes), ReadOneByOne(baBytes, false, false, nBadLine));
            if (!file.bMixedBreaks && !file.bMixedForms && baBytes.back() != '\r')
                QCOMPARE(Hex(EncodeCp932File(file.strText, file.eBreak, file.forms)), Hex(baBytes));
        }
    }

    void keptBytesAfterAnUnencodableCharacterStillCount()
    {
        // A kept character in one piece of the text does not hide a character CP932 lacks
        // in a later piece.
        const QString strKept = DecodeCp932File(QByteArray("\x85\x86")).strText;
        const QString strText = strKept + QString(10000, QLatin1Char('a')) + QString::fromUtf16(u"\u00e9");
        QCOMPARE(FindUnencodable(strText), static_cast<int>(strText.size()) - 1);
    }

    void plainPrivateUseCharactersAreNotKeptBytes()
    {
        // Plane-15 characters outside the kept values are no bytes: CP932 cannot hold them.
        for (const char32_t nCodePoint : {char32_t{0xF0000}, char32_t{0xF0041}, char32_t{0xF0100}, char32_t{0xF8100},
                                          char32_t{0xF817F}, char32_t{0xFFFFD}}) {
            QVERIFY(!IsKeptBytes(nCodePoint));
            QCOMPARE(FindUnencodable(QString::fromUcs4(&nCodePoint, 1)), 0);
        }
    }

    void pakrunLogIsRecognisedByItsTitle()
    {
        QVERIFY(IsPakrunLog(QByteArray("Pakrun - \x8E\xC0\x8D\x73\x8C\x8B\x89\xCA [ a.txt ]\r\n")));
        QVERIFY(!IsPakrunLog(QByteArray("#Pakrun\r\n")));
        QVERIFY(!IsPakrunLog(QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TestCp932Codec)
#include "Cp932CodecTest.moc"
