// The engine's texts as the programs show them: unchanged in Japanese, and in English with
// no Japanese left and the filled-in values kept, also for texts the engine composed.

#include "lang/Translation.h"
#include "script/LineSettings.h"
#include "script/Messages.h"

#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

using namespace pakrun;

namespace {

bool HasJapanese(const QString& str)
{
    static const QRegularExpression kJapanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return str.contains(kJapanese);
}

std::string SettingsFaultText(const std::string& strSettings)
{
    SettingsFault fault;
    ParseLineSettings(strSettings, fault);
    return std::string(msg::kSettingError) + "\n" + msg::Compose(DescribeSettingsFault(fault));
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void formatFillsPlaceholders();
    void engineTexts_data();
    void engineTexts();
    void languageChoice_data();
    void languageChoice();
};

void TestTranslation::formatFillsPlaceholders()
{
    QCOMPARE(msg::Format("%2 then %1, %1", {"a", "b"}), std::string("b then a, a"));
    // Placeholders without a value, and a per cent sign of the text, stay as written.
    QCOMPARE(msg::Format("100% %1 %3", {"x"}), std::string("100% x %3"));
}

void TestTranslation::engineTexts_data()
{
    QTest::addColumn<QByteArray>("text");  // as the engine shows it (UTF-8)
    QTest::addColumn<QString>("kept");     // a value that the English text must still hold

    QTest::newRow("fixed") << QByteArray(msg::kNoSignature) << QStringLiteral("#Pakrun");
    QTest::newRow("two lines of one text") << QByteArray(msg::kPacketNumberGap) << QString();
    QTest::newRow("caption") << QByteArray(msg::kCaption) << QString();
    QTest::newRow("receive time-out") << QByteArray(msg::Compose(msg::ReceiveTimeout(1234)).c_str()) << QStringLiteral("1234 ms");
    QTest::newRow("strict refusal") << QByteArray(msg::Compose(msg::StrictRefusal("$Timeout")).c_str()) << QStringLiteral("$Timeout");
    QTest::newRow("setting: part count") << QByteArray(SettingsFaultText("9600,n,8").c_str()) << QStringLiteral(" 3 ");
    QTest::newRow("setting: bad baud") << QByteArray(SettingsFaultText("fast,n,8,1").c_str()) << QStringLiteral("\"fast\"");
    QTest::newRow("setting: missing parity") << QByteArray(SettingsFaultText("9600,,8,1").c_str()) << QString();
    QTest::newRow("setting: bad data bits") << QByteArray(SettingsFaultText("9600,n,9,1").c_str()) << QStringLiteral("\"9\"");
    QTest::newRow("setting: quote in the value") << QByteArray(SettingsFaultText("9600,n,8,\"3").c_str())
                                                 << QStringLiteral("\"\\x223\"");
}

void TestTranslation::engineTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, kept);
    const std::string strText = text.toStdString();
    QCOMPARE(TranslateEngineText(strText), QString::fromUtf8(text));

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/pakrun_en.qm")));
    QVERIFY(QCoreApplication::installTranslator(&english));
    const QString strEnglish = TranslateEngineText(strText);
    QCoreApplication::removeTranslator(&english);
    QVERIFY2(!HasJapanese(strEnglish), qPrintable(strEnglish));
    QCOMPARE(strEnglish.count(u'\n'), QString::fromUtf8(text).count(u'\n'));
    QVERIFY2(strEnglish.contains(kept), qPrintable(strEnglish));
}

void TestTranslation::languageChoice_data()
{
    QTest::addColumn<QByteArray>("env");     // PAKRUN_LANG, empty for unset
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("language");

    const int ja = static_cast<int>(ELanguage::Japanese);
    const int en = static_cast<int>(ELanguage::English);
    QTest::newRow("default") << QByteArray() << QString() << ja;
    QTest::newRow("setting") << QByteArray() << QStringLiteral("en") << en;
    QTest::newRow("environment over setting") << QByteArray("ja") << QStringLiteral("en") << ja;
    QTest::newRow("environment, any case") << QByteArray(" En ") << QString() << en;
    QTest::newRow("unknown environment: the setting") << QByteArray("fr") << QStringLiteral("en") << en;
    QTest::newRow("unknown setting") << QByteArray() << QStringLiteral("de") << ja;
}

void TestTranslation::languageChoice()
{
    QFETCH(QByteArray, env);
    QFETCH(QString, setting);
    QFETCH(int, language);
    if (env.isEmpty())
        qunsetenv("PAKRUN_LANG");
    else
        qputenv("PAKRUN_LANG", env);
    QCOMPARE(static_cast<int>(ChooseLanguage(setting)), language);
    qunsetenv("PAKRUN_LANG");
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "TranslationTest.moc"
