// The fast conversion of long CP932 texts to UTF-8 gives the UTF-8 of what FromCp932 gives
// (as the desktop program reads a text), with a character filter applied to each decoded
// character when one is given, however the text is cut into pieces.

#include "text/Cp932Codec.h"
#include "text/Cp932ToUtf8.h"

#include <QRandomGenerator>
#include <QTest>

#include <string>

using pakrun::CCp932ToUtf8;

namespace {

/// A console's filter: every control character but TAB, CR and LF as U+FFFD.
char16_t HideControls(char16_t ch)
{
    const bool bControl = QChar(ch).category() == QChar::Other_Control;
    return bControl && ch != u'\t' && ch != u'\r' && ch != u'\n' ? char16_t{0xFFFD} : ch;
}

QByteArray Reference(const QByteArray& bytes, bool bFiltered)
{
    QString str = pakrun::FromCp932(bytes);
    if (bFiltered) {
        for (QChar& ch : str)
            ch = QChar(HideControls(ch.unicode()));
    }
    return str.toUtf8();
}

QByteArray Converted(const QByteArray& bytes, qsizetype nPiece, bool bFiltered)
{
    CCp932ToUtf8 converter(bFiltered ? HideControls : nullptr);
    std::string strOut;
    for (qsizetype i = 0; i < bytes.size(); i += nPiece)
        converter.Convert(bytes.constData() + i, static_cast<std::size_t>(std::min(nPiece, bytes.size() - i)), strOut);
    return QByteArray(strOut.data(), static_cast<qsizetype>(strOut.size()));
}

/// Every byte, then every pair of bytes, each pair followed by "A" so that it stands alone.
QByteArray AllPairs()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b)).append('A');
    for (int b = 0; b < 256; ++b) {
        for (int t = 0; t < 256; ++t)
            bytes.append(static_cast<char>(b)).append(static_cast<char>(t)).append('A');
    }
    return bytes;
}

/// Random bytes, ending with "A" so that no lead byte waits at the end.
QByteArray RandomBytes(qsizetype nSize)
{
    QRandomGenerator random(932);
    QByteArray bytes(nSize, Qt::Uninitialized);
    for (char& ch : bytes)
        ch = static_cast<char>(random.bounded(256));
    return bytes + 'A';
}

} // namespace

class TestCp932ToUtf8 : public QObject {
    Q_OBJECT

private slots:
    void matchesFromCp932_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("piece");
        const QByteArray japanese = QByteArray("Pakrun - \x8e\xc0\x8d\x73\x8c\x8b\x89\xca [ \xb1\xb2 ]\r\n\x87\x40\x81\x5f\x5c\x7e");
        QTest::newRow("text, whole") << japanese << japanese.size();
        QTest::newRow("text, byte by byte") << japanese << qsizetype(1);
        const QByteArray pairs = AllPairs();
        QTest::newRow("all pairs, whole") << pairs << pairs.size();
        QTest::newRow("all pairs, pieces of 2") << pairs << qsizetype(2);
        QTest::newRow("all pairs, pieces of 7") << pairs << qsizetype(7);
        const QByteArray random = RandomBytes(1 << 20);
        QTest::newRow("random, whole") << random << random.size();
        QTest::newRow("random, pieces of 3") << random << qsizetype(3);
        QTest::newRow("random, pieces of 4093") << random << qsizetype(4093);
    }

    void matchesFromCp932()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, piece);
        QCOMPARE(Converted(bytes, piece, false), Reference(bytes, false));
        QCOMPARE(Converted(bytes, piece, true), Reference(bytes, true));
    }
};

QTEST_GUILESS_MAIN(TestCp932ToUtf8)
#include "Cp932ToUtf8Test.moc"
