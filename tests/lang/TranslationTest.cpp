// The engine's texts as the programs show them: formatted from their template and arguments,
// unchanged in Japanese, and in English with no Japanese left and the filled-in values kept.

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

/// The box of a $Setting value that no port can open: the line, and what is wrong below it.
msg::Message SettingsFaultText(const std::string& strSettings)
{
    SettingsFault fault;
    ParseLineSettings(strSettings, fault);
    return {msg::kLines, {msg::Message(msg::kSettingError), DescribeSettingsFault(fault)}};
}

struct EngineText {
    const char* pszName;
    msg::Message message;
    QString strKept;     ///< a value that the English text must still hold
    QString strEnglish;  ///< the whole English text, where a case pins it down
};

std::vector<EngineText> EngineTexts()
{
    return {
        {"fixed", msg::kNoSignature, QStringLiteral("#Pakrun"), QString()},
        {"two lines of one text", msg::kPacketNumberGap, QString(), QString()},
        {"caption", msg::kCaption, QString(), QStringLiteral("Error")},
        {"receive time-out", msg::ReceiveTimeout(1234), QStringLiteral("1234 ms"),
         QStringLiteral("★ Receive timed out (1234 ms)")},
        {"strict refusal", msg::StrictRefusal("$Timeout"), QStringLiteral("$Timeout"), QString()},
        {"a text inside a text", {msg::kLogLine, {"12", msg::Message("16 進ダンプの行が壊れています")}},
         QStringLiteral("12"), QString()},
        {"a value that looks like a placeholder", {msg::kBaudBad, {"\"%1\""}}, QStringLiteral("\"%1\""),
         QStringLiteral("The baud rate \"%1\" cannot be used. Give a whole number of 1 or more.")},
        {"setting: part count", SettingsFaultText("9600,n,8"), QStringLiteral(" 3 "), QString()},
        {"setting: bad baud", SettingsFaultText("fast,n,8,1"), QStringLiteral("\"fast\""), QString()},
        {"setting: missing parity", SettingsFaultText("9600,,8,1"), QString(), QString()},
        {"setting: bad data bits", SettingsFaultText("9600,n,9,1"), QStringLiteral("\"9\""), QString()},
        {"setting: quote in the value", SettingsFaultText("9600,n,8,\"3"), QStringLiteral("\"\\x223\""), QString()},
    };
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void formatFillsPlaceholders();
    void engineTextsAreFormattedInEachLanguage();
    void languageChoice_data();
    void languageChoice();
};

void TestTranslation::formatFillsPlaceholders()
{
    QCOMPARE(msg::Format("%2 then %1, %1", {"a", "b"}), std::string("b then a, a"));
    // Placeholders without a value, and a per cent sign of the text, stay as written.
    QCOMPARE(msg::Format("100% %1 %3", {"x"}), std::string("100% x %3"));
    // A text inside a text is filled in too, and a value is never filled in again.
    QCOMPARE(msg::Compose({"%1 / %2", {msg::Message("<%1>", {"%2"}), "b"}}), std::string("<%2> / b"));
}

void TestTranslation::engineTextsAreFormattedInEachLanguage()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/pakrun_en.qm")));
    for (const EngineText& text : EngineTexts()) {
        const QString strJapanese = QString::fromStdString(msg::Compose(text.message));
        QVERIFY2(TranslateMessage(text.message) == strJapanese, text.pszName);

        QVERIFY(QCoreApplication::installTranslator(&english));
        const QString strEnglish = TranslateMessage(text.message);
        QCoreApplication::removeTranslator(&english);
        QVERIFY2(!HasJapanese(strEnglish), qPrintable(strEnglish));
        QVERIFY2(strEnglish.count(u'\n') == strJapanese.count(u'\n'), qPrintable(strEnglish));
        QVERIFY2(strEnglish.contains(text.strKept), qPrintable(strEnglish));
        if (!text.strEnglish.isEmpty())
            QCOMPARE(strEnglish, text.strEnglish);
    }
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
