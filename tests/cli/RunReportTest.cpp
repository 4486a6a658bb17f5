// The reports of a call as a reader takes them: texts that XML cannot carry as they are,
// steps and errors as JSON values, and the choice of format by the file's extension.

#include "cli/RunReport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>

using namespace pakrun::cli;

namespace {

/// A record whose log holds the CP932 bytes log (none when null).
ScriptRecord Record(const QByteArray& log, EScriptOutcome eOutcome)
{
    ScriptRecord record;
    // The '&' in the name tests escaping in the report's attributes and failure text.
    record.strFile = QStringLiteral("dir/a&b.txt");
    record.strDevice = QStringLiteral("loop://");
    record.strSettings = QStringLiteral("9600,n,8,1");
    record.eOutcome = eOutcome;
    record.started = QDateTime(QDate(2026, 12, 17), QTime(5, 1, 4, 232), Qt::UTC);
    // Each record lasts 1,500 ms, which the suite's total time and the JSON time stamps rely on.
    record.ended = record.started.addMSecs(1500);
    // A null array means no log and leaves pLog unset; an empty but non-null array would still get
    // a buffer.
    if (!log.isNull()) {
        auto pLog = std::make_shared<QBuffer>();
        pLog->setData(log);
        pLog->open(QIODevice::ReadOnly);
        record.pLog = pLog;
    }
    if (eOutcome != EScriptOutcome::Finished)
        record.error = ErrorRecord{7, QStringLiteral("\"<bad>\" & \u0001")};
    // Steps are written with AppendStep into a ReadWrite buffer. 300.0004 ms tests rounding to
    // three decimals; the second step has no status.
    auto pSteps = std::make_shared<QBuffer>();
    pSteps->open(QIODevice::ReadWrite);
    AppendStep(*pSteps, StepRecord{7, QStringLiteral(">RECEIVE 3"), QStringLiteral("TIMEOUT"), 2, 300.0004, std::nullopt});
    AppendStep(*pSteps, StepRecord{8, QStringLiteral(">WAIT 5"), std::nullopt, 0, 5.5, std::nullopt});
    record.pSteps = pSteps;
    return record;
}

/// The texts of the elements named strName, as an XML reader gives them; empty on a read error.
QStringList ElementTexts(const QByteArray& xml, const QString& strName, QString& strError)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // readElementText reads up to the matching end element, so the loop resumes after it.
        if (reader.isStartElement() && reader.name() == strName)
            texts << reader.readElementText();
    }
    // Texts read before an error are still returned; callers check strError.
    if (reader.hasError())
        strError = reader.errorString();
    return texts;
}

} // namespace

class TestRunReport : public QObject {
    Q_OBJECT
private slots:
    void junitCarriesEveryTextAnXmlReaderCanRead();
    void junitLogReadInPiecesIsWhole();
    void jsonCarriesStepsAndErrors();
    void formatByExtension();
};

void TestRunReport::junitCarriesEveryTextAnXmlReaderCanRead()
{
    // Control characters cannot stand in XML 1.0: they become U+FFFD; markup characters are
    // escaped; tabs and line ends stay.
    const QByteArray log = "a<&>\"\t\r\nb\x07\x1B" "c\x82\xA0";
    // Two records: a timed-out one with the log above, and a finished one with no log.
    const QByteArray xml = JunitReport({Record(log, EScriptOutcome::Timeout), Record(QByteArray(), EScriptOutcome::Finished)});
    QString strError;
    const QStringList outs = ElementTexts(xml, QStringLiteral("system-out"), strError);
    QVERIFY2(strError.isEmpty(), qPrintable(strError));
    QCOMPARE(outs.size(), 2);
    // XML end-of-line handling turns CR LF into LF. Each of the two control bytes becomes one
    // U+FFFD.
    QCOMPARE(outs[0], QStringLiteral("a<&>\"\t\nb\uFFFD\uFFFDc\u3042"));  // a reader gives CR LF as LF
    // A record with no log still gets a system-out element, which is empty.
    QCOMPARE(outs[1], QString());
    const QStringList failures = ElementTexts(xml, QStringLiteral("failure"), strError);
    // The failure text is "file:line: message", and the message's control character is replaced as
    // well.
    QCOMPARE(failures, QStringList{QStringLiteral("dir/a&b.txt:7: \"<bad>\" & \uFFFD")});
    QVERIFY(xml.contains("type=\"timeout\""));
    // Only the timed-out record counts as a failure. The time is 1.5 s + 1.5 s = 3.000.
    QVERIFY(xml.contains("tests=\"2\" failures=\"1\" errors=\"0\" time=\"3.000\""));
    // The name attribute drops the directory and escapes '&'.
    QVERIFY(xml.contains("name=\"a&amp;b.txt\""));
}

void TestRunReport::junitLogReadInPiecesIsWhole()
{
    // A log of several pieces, a double-byte character across each boundary between them.
    QByteArray log;
    // Each pass adds 3 bytes. The loop stops at 349,526 passes (1,048,578 bytes), because 349,525
    // passes give only 1,048,575.
    while (log.size() < 1024 * 1024)
        log += "x\x82\xA0";
    const QByteArray xml = JunitReport({Record(log, EScriptOutcome::Finished)});
    QString strError;
    const QStringList outs = ElementTexts(xml, QStringLiteral("system-out"), strError);
    QVERIFY2(strError.isEmpty(), qPrintable(strError));
    QCOMPARE(outs.size(), 1);
    // log.size() / 3 = 349,526 repetitions, and none may be lost or broken at a boundary.
    QCOMPARE(outs[0], QStringLiteral("x\u3042").repeated(log.size() / 3));
}

void TestRunReport::jsonCarriesStepsAndErrors()
{
    const QByteArray json = JsonReport({Record("log", EScriptOutcome::PortFailed)});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The JSON report carries no log: the bytes "log" appear in neither the file name nor the
    // device.
    QVERIFY(!json.contains("log"));
    const QJsonObject script = doc.object().value(QStringLiteral("scripts")).toArray().at(0).toObject();
    QCOMPARE(script.value(QStringLiteral("outcome")).toString(), QStringLiteral("port-failed"));
    // Times are ISO 8601 in UTC, with milliseconds and a trailing Z.
    QCOMPARE(script.value(QStringLiteral("started")).toString(), QStringLiteral("2026-12-17T05:01:04.232Z"));
    // The ended stamp is 1,500 ms after the started stamp.
    QCOMPARE(script.value(QStringLiteral("ended")).toString(), QStringLiteral("2026-12-17T05:01:05.732Z"));
    QCOMPARE(script.value(QStringLiteral("error")).toObject().value(QStringLiteral("line")).toInt(), 7);
    const QJsonArray steps = script.value(QStringLiteral("steps")).toArray();
    QCOMPARE(steps.size(), 2);
    // Written with three decimals, 300.0004 reads back as 300.0.
    QCOMPARE(steps[0].toObject().value(QStringLiteral("ms")).toDouble(), 300.0);  // three decimals
    QCOMPARE(steps[0].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("TIMEOUT"));
    // A missing status is written as JSON null.
    QVERIFY(steps[1].toObject().value(QStringLiteral("status")).isNull());
    QCOMPARE(steps[1].toObject().value(QStringLiteral("ms")).toDouble(), 5.5);

    // Scripts without steps, and no scripts at all, are JSON as well.
    ScriptRecord finished = Record(QByteArray(), EScriptOutcome::Finished);
    ScriptRecord stepless = finished;
    // Only the steps pointer is cleared here, so the report must write an empty steps array rather
    // than leave the key out.
    stepless.pSteps = nullptr;
    const QJsonArray both =
        QJsonDocument::fromJson(JsonReport({finished, stepless})).object().value(QStringLiteral("scripts")).toArray();
    QCOMPARE(both.size(), 2);
    QVERIFY(both[0].toObject().value(QStringLiteral("error")).isNull());
    QCOMPARE(both[0].toObject().value(QStringLiteral("steps")).toArray().size(), 2);
    QCOMPARE(both[1].toObject().value(QStringLiteral("steps")).toArray(), QJsonArray());
    // Even an empty list of records gives an object with an empty scripts array.
    QCOMPARE(QJsonDocument::fromJson(JsonReport({})).object().value(QStringLiteral("scripts")).toArray(), QJsonArray());
}

void TestRunReport::formatByExtension()
{
    // Only the last extension of the file name counts, in any case; a directory named like
    // "dir.json" does not.
    for (const char* pszPath : {"r.xml", "R.XML", "dir.json/r.xml"})
        QVERIFY2(ReportForPath(QString::fromLatin1(pszPath), {}).startsWith("<?xml"), pszPath);
    for (const char* pszPath : {"r.json", "r.Json"})
        QVERIFY2(ReportForPath(QString::fromLatin1(pszPath), {}).trimmed().startsWith("{"), pszPath);
    QVERIFY(IsReportPath(QStringLiteral("a/b.JSON")));
    QVERIFY(!IsReportPath(QStringLiteral("report")));
    // A name that ends in another extension is not a report path.
    QVERIFY(!IsReportPath(QStringLiteral("report.xml.txt")));
}

QTEST_GUILESS_MAIN(TestRunReport)
#include "RunReportTest.moc"
