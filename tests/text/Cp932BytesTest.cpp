// The engine's CP932 byte classes (used by the hex dump and the text codec) agree with the
// codec the text library decodes with: which bytes stand alone, which begin a pair, and
// which bytes a pair's first byte takes as its second.

#include "script/Cp932Bytes.h"
#include "text/Cp932Converter.h"

#include <QTest>

namespace {

/// What the codec makes of the bytes, with whether it met an error.
QString Decode(QByteArrayView bytes, bool& bError)
{
    pakrun::CCp932Decoder decoder(pakrun::kCp932CodecName);
    QString str = decoder.decode(bytes);
    bError = decoder.hasError();
    return str;
}

} // namespace

class TestCp932Bytes : public QObject {
    Q_OBJECT

private slots:
    void singleAndLeadBytesAsTheCodecReadsThem()
    {
        // A byte alone: a character, the start of one (nothing yet), or neither (an error).
        for (int b = 0; b < 256; ++b) {
            const char ch = static_cast<char>(b);
            bool bError = false;
            const QString str = Decode(QByteArrayView(&ch, 1), bError);
            const auto c = static_cast<unsigned char>(b);
            QVERIFY2(pakrun::IsCp932SingleByte(c) == (str.size() == 1 && !bError), qPrintable(QString::number(b, 16)));
            QVERIFY2(pakrun::IsCp932LeadByte(c) == str.isEmpty(), qPrintable(QString::number(b, 16)));
        }
    }

    void trailBytesAsTheCodecReadsThem()
    {
        // A lead byte and the next: the codec takes both as one character (perhaps an
        // unassigned one) exactly when the next is a trail byte; else it reads it again.
        for (int b = 0; b < 256; ++b) {
            if (!pakrun::IsCp932LeadByte(static_cast<unsigned char>(b)))
                continue;
            for (int t = 0; t < 256; ++t) {
                const char bytes[3] = {static_cast<char>(b), static_cast<char>(t), 'A'};
                bool bError = false;
                const QString str = Decode(QByteArrayView(bytes, 3), bError);
                const bool bOnePair = str.size() == 2 && str[1] == QLatin1Char('A');
                QVERIFY2(pakrun::IsCp932TrailByte(static_cast<unsigned char>(t)) == bOnePair,
                         qPrintable(QStringLiteral("%1 %2").arg(b, 2, 16).arg(t, 2, 16)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCp932Bytes)
#include "Cp932BytesTest.moc"
