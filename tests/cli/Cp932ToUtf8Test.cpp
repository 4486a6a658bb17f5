// The fast log conversion of pakrun-cli gives what QStringDecoder("CP932") gives, with
// every control character but TAB, CR and LF shown as U+FFFD, however the text is cut into
// pieces.

#include "cli/Cp932ToUtf8.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

#include <string>

using pakrun::cli::CCp932ToUtf8;

namespace {

// The expected bytes: Qt's CP932 decoder over the whole input in one pass, then every character of
// category Other_Control except tab, CR and LF replaced by U+FFFD, then encoded as UTF-8.
QByteArray Reference(const QByteArray& bytes)
{
    QStringDecoder decoder("CP932");
    QString str = decoder.decode(bytes);
    for (QChar& ch : str) {
        const bool bControl = ch.category() == QChar::Other_Control;
        if (bControl && ch != u'\t' && ch != u'\r' && ch != u'\n')
            ch = QChar(0xFFFD);
    }
    return str.toUtf8();
}

// Feeds one converter consecutive slices of nPiece bytes, all appended to one output string, so a
// double-byte character can be split across two calls. The last slice is shorter when the size is
// not a multiple: 10 bytes in pieces of 4 go as 4, 4 and 2. nPiece must be positive, or i never
// advances.
QByteArray Converted(const QByteArray& bytes, qsizetype nPiece)
{
    CCp932ToUtf8 converter;
    std::string strOut;
    for (qsizetype i = 0; i < bytes.size(); i += nPiece)
        converter.Convert(bytes.constData() + i, static_cast<std::size_t>(std::min(nPiece, bytes.size() - i)), strOut);
    return QByteArray(strOut.data(), static_cast<qsizetype>(strOut.size()));
}

/// Every byte, then every pair of bytes, each pair followed by "A" so that it stands alone.
QByteArray AllPairs()
{
    QByteArray bytes;
    // The 256 single bytes come first, 512 bytes in all.
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b)).append('A');
    // Then 65,536 three-byte records, so the whole input is 512 + 196,608 = 197,120 bytes.
    for (int b = 0; b < 256; ++b) {
        for (int t = 0; t < 256; ++t)
            bytes.append(static_cast<char>(b)).append(static_cast<char>(t)).append('A');
    }
    return bytes;
}

QByteArray RandomBytes(qsizetype nSize)
{
    // A fixed seed gives the same bytes on every run, so a failure repeats.
    QRandomGenerator random(932);
    QByteArray bytes(nSize, Qt::Uninitialized);
    for (char& ch : bytes)
        ch = static_cast<char>(random.bounded(256));
    return bytes;
}

} // namespace

class TestCp932ToUtf8 : public QObject {
    Q_OBJECT

private slots:
    void matchesDecoder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("piece");
        const QByteArray japanese = QByteArray("Pakrun - \x8e\xc0\x8d\x73\x8c\x8b\x89\xca [ \xb1\xb2 ]\r\n\x87\x40\x81\x5f\x5c\x7e");
        QTest::newRow("text, whole") << japanese << japanese.size();
        QTest::newRow("text, byte by byte") << japanese << qsizetype(1);
        const QByteArray pairs = AllPairs();
        QTest::newRow("all pairs, whole") << pairs << pairs.size();
        QTest::newRow("all pairs, pieces of 2") << pairs << qsizetype(2);
        // Records are three bytes long, so cuts every 7 bytes fall at a different place in each
        // record (7 mod 3 = 1).
        QTest::newRow("all pairs, pieces of 7") << pairs << qsizetype(7);
        // 1 << 20 = 1,048,576 bytes.
        const QByteArray random = RandomBytes(1 << 20);
        QTest::newRow("random, whole") << random << random.size();
        QTest::newRow("random, pieces of 3") << random << qsizetype(3);
        // 1,048,576 = 256 × 4093 + 768, so the last piece holds 768 bytes.
        QTest::newRow("random, pieces of 4093") << random << qsizetype(4093);
    }

    void matchesDecoder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, piece);
        // The reference always decodes the input whole, so every piece size must give the same
        // bytes.
        QCOMPARE(Converted(bytes, piece), Reference(bytes));
    }
};

QTEST_GUILESS_MAIN(TestCp932ToUtf8)
#include "Cp932ToUtf8Test.moc"
