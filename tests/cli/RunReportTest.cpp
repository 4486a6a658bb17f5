// The reports of a call as a reader takes them: texts that XML cannot carry as they are,
// steps and errors as JSON values, and the choice of format by the file's extension.

#include "cli/RunReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>

using namespace pakrun::cli;

namespace {

ScriptRecord Record(const QString& strLog, EScriptOutcome eOutcome)
{
    ScriptRecord record;
    record.strFile = QStringLiteral("dir/a&b.txt");
    record.strDevice = QStringLiteral("loop://");
    record.strSettings = QStringLiteral("9600,n,8,1");
    record.eOutcome = eOutcome;
    record.started = QDateTime(QDate(2026, 12, 17), QTime(5, 1, 4, 232), Qt::UTC);
    record.ended = record.started.addMSecs(1500);
    record.strLog = strLog;
    if (eOutcome != EScriptOutcome::Finished)
        record.error = ErrorRecord{7, QStringLiteral("\"<bad>\" & \u0001")};
    record.steps.push_back(StepRecord{7, QStringLiteral(">RECEIVE 3"), QStringLiteral("TIMEOUT"), 2, 300.0004});
    record.steps.push_back(StepRecord{8, QStringLiteral(">WAIT 5"), std::nullopt, 0, 5.5});
    return record;
}

/// The texts of the elements named strName, as an XML reader gives them; empty on a read error.
QStringList ElementTexts(const QByteArray& xml, const QString& strName, QString& strError)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == strName)
            texts << reader.readElementText();
    }
    if (reader.hasError())
        strError = reader.errorString();
    return texts;
}

} // namespace

class TestRunReport : public QObject {
    Q_OBJECT
private slots:
    void junitCarriesEveryTextAnXmlReaderCanRead();
    void jsonCarriesStepsAndErrors();
    void formatByExtension();
};

void TestRunReport::junitCarriesEveryTextAnXmlReaderCanRead()
{
    // Control characters and a lone surrogate cannot stand in XML 1.0: they become U+FFFD;
    // markup characters are escaped; tabs and line ends stay.
    const QString strLog = QStringLiteral("a<&>\"\t\r\nb") + QChar(0x0007) + QChar(0xD800) + QStringLiteral("c");
    const QByteArray xml = JunitReport({Record(strLog, EScriptOutcome::Timeout), Record(QString(), EScriptOutcome::Finished)});
    QString strError;
    const QStringList outs = ElementTexts(xml, QStringLiteral("system-out"), strError);
    QVERIFY2(strError.isEmpty(), qPrintable(strError));
    QCOMPARE(outs.size(), 2);
    QCOMPARE(outs[0], QStringLiteral("a<&>\"\t\nb\uFFFD\uFFFDc"));  // a reader gives CR LF as LF
    const QStringList failures = ElementTexts(xml, QStringLiteral("failure"), strError);
    QCOMPARE(failures, QStringList{QStringLiteral("dir/a&b.txt:7: \"<bad>\" & \uFFFD")});
    QVERIFY(xml.contains("type=\"timeout\""));
    QVERIFY(xml.contains("tests=\"2\" failures=\"1\" errors=\"0\" time=\"3.000\""));
    QVERIFY(xml.contains("name=\"a&amp;b.txt\""));
}

void TestRunReport::jsonCarriesStepsAndErrors()
{
    const QByteArray json = JsonReport({Record(QStringLiteral("log"), EScriptOutcome::PortFailed)});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject script = doc.object().value(QStringLiteral("scripts")).toArray().at(0).toObject();
    QCOMPARE(script.value(QStringLiteral("outcome")).toString(), QStringLiteral("port-failed"));
    QCOMPARE(script.value(QStringLiteral("started")).toString(), QStringLiteral("2026-12-17T05:01:04.232Z"));
    QCOMPARE(script.value(QStringLiteral("ended")).toString(), QStringLiteral("2026-12-17T05:01:05.732Z"));
    QCOMPARE(script.value(QStringLiteral("error")).toObject().value(QStringLiteral("line")).toInt(), 7);
    const QJsonArray steps = script.value(QStringLiteral("steps")).toArray();
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps[0].toObject().value(QStringLiteral("ms")).toDouble(), 300.0);  // three decimals
    QCOMPARE(steps[0].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("TIMEOUT"));
    QVERIFY(steps[1].toObject().value(QStringLiteral("status")).isNull());
    QCOMPARE(steps[1].toObject().value(QStringLiteral("ms")).toDouble(), 5.5);

    ScriptRecord finished = Record(QString(), EScriptOutcome::Finished);
    const QJsonObject clean =
        QJsonDocument::fromJson(JsonReport({finished})).object().value(QStringLiteral("scripts")).toArray().at(0).toObject();
    QVERIFY(clean.value(QStringLiteral("error")).isNull());
}

void TestRunReport::formatByExtension()
{
    for (const char* pszPath : {"r.xml", "R.XML", "dir.json/r.xml"})
        QVERIFY2(ReportForPath(QString::fromLatin1(pszPath), {}).startsWith("<?xml"), pszPath);
    for (const char* pszPath : {"r.json", "r.Json"})
        QVERIFY2(ReportForPath(QString::fromLatin1(pszPath), {}).trimmed().startsWith("{"), pszPath);
    QVERIFY(IsReportPath(QStringLiteral("a/b.JSON")));
    QVERIFY(!IsReportPath(QStringLiteral("report")));
    QVERIFY(!IsReportPath(QStringLiteral("report.xml.txt")));
}

QTEST_GUILESS_MAIN(TestRunReport)
#include "RunReportTest.moc"
