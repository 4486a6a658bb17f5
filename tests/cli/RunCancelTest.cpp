// A headless run cancelled where it never pumps: a long stretch of lines without I/O still
// sees a time-out that has passed, and ends as cancelled instead of running to its end.

#include "cli/CliRunWatch.h"
#include "cli/RunCancel.h"
#include "cli/ScriptSource.h"
#include "run/RunEngine.h"
#include "session/RunSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <optional>

using namespace pakrun;
using namespace pakrun::cli;

class TestRunCancel : public QObject {
    Q_OBJECT

private slots:
    void timeOutEndsLinesWithoutIo();
    void eachRunOfACallHasItsOwnTimeOut();
    void aSignalCancelsTheRestOfTheCall();
};

void TestRunCancel::timeOutEndsLinesWithoutIo()
{
    std::string strScript = "#Pakrun\r\n>START\r\n";
    strScript.append(2000000, '\n');
    strScript += ">END\r\n";
    CRunCancel cancel(1);
    // The time-out is due before the body starts; nothing in the body lets events in but
    // the look that the host takes between lines.
    QThread::msleep(20);
    QTemporaryDir dir;
    const QString strLogPath = dir.filePath(QStringLiteral("stretch.log"));
    CAtomicFile logFile(strLogPath, QStringLiteral("log"));
    QString strError;
    QVERIFY(logFile.Open(strError));
    CCliLogSink sink(&logFile);
    CCliRunWatch watch(sink, nullptr);
    CCliScriptText text(std::move(strScript));
    CConsoleAlerts alerts(QStringLiteral("stretch.txt"), text);
    CScript script(text);
    QVERIFY(!script.PrepareRun());
    // The run goes on its own thread; this one takes the time-out and cancels it.
    CRunSession session(script, alerts, "stretch.txt", &sink, &watch);
    cancel.SetHandler([&session] { session.Cancel(); });
    std::optional<RunOutcome> outcome;
    QObject context;
    QObject::connect(&session, &CRunSession::Ended, &context, [&outcome](const RunOutcome& ended) { outcome = ended; });
    session.Start(DeviceChoice{"loop://", {}});
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    cancel.SetHandler(nullptr);
    QCOMPARE(static_cast<int>(outcome->eEnd), static_cast<int>(ERunEnd::Cancelled));
    QVERIFY2(cancel.Reason().endsWith(QStringLiteral(" 秒でタイムアウトしました")), qPrintable(cancel.Reason()));
    QVERIFY(logFile.Commit(strError));
    QFile log(strLogPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    QVERIFY(bytes.startsWith("Pakrun - "));
    QVERIFY(!bytes.contains(">END"));
}

void TestRunCancel::eachRunOfACallHasItsOwnTimeOut()
{
    CRunCancel cancel(50);
    QTRY_VERIFY_WITH_TIMEOUT(cancel.IsCancelled(), 10000);
    QVERIFY(!cancel.IsInterrupted());
    // The next script starts afresh and runs out of its own time again.
    cancel.NextRun();
    QVERIFY(!cancel.Poll());
    QTRY_VERIFY_WITH_TIMEOUT(cancel.IsCancelled(), 10000);
    QVERIFY2(cancel.Reason().endsWith(QStringLiteral(" 秒でタイムアウトしました")), qPrintable(cancel.Reason()));
}

void TestRunCancel::aSignalCancelsTheRestOfTheCall()
{
    CRunCancel cancel(0);
    QCOMPARE(::raise(SIGINT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(cancel.IsCancelled(), 10000);
    QVERIFY(cancel.IsInterrupted());
    cancel.NextRun();
    QVERIFY(cancel.IsCancelled());
    QVERIFY(cancel.Reason().contains(QStringLiteral("SIGINT")));
}

QTEST_GUILESS_MAIN(TestRunCancel)
#include "RunCancelTest.moc"
