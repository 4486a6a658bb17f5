// pakrun-cli --repeat: the scripts run pass after pass, each pass of each script a run of its
// own with a numbered log and a test case in the report, and a summary at the end; with 0,
// until a signal ends the call.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace pakrun {
namespace {

using test::CCliRunner;
using test::CliResult;

const QStringList kPasses = {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 02H,\"PING\",03H"), QStringLiteral(">START"),
                             QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[0]"), QStringLiteral(">END")};
// loop:// sends PING back, never PONG: the receive on line 6 times out.
const QStringList kTimesOut = {QStringLiteral("#Pakrun"), QStringLiteral("$[0] 02H,\"PING\",03H"),
                               QStringLiteral("$[1] 02H,\"PONG\",03H"), QStringLiteral("$Timeout 100"),
                               QStringLiteral(">START"), QStringLiteral(">SEND[0]"), QStringLiteral(">RECEIVE[1]"),
                               QStringLiteral(">END")};

/// The test cases of a JUnit report: name, and whether it failed.
std::vector<std::string> TestCases(const QByteArray& xml)
{
    std::vector<std::string> cases;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("testcase"))
            cases.push_back(reader.attributes().value(QLatin1String("name")).toString().toStdString());
        else if (reader.name() == QLatin1String("failure") && !cases.empty())
            cases.back() += " failed";
    }
    return cases;
}

/// The last line of stderr: the summary.
std::string Summary(const QByteArray& err)
{
    const QList<QByteArray> lines = err.trimmed().split('\n');
    return lines.isEmpty() ? std::string() : lines.last().toStdString();
}

struct RepeatCase {
    const char* pszName;
    std::vector<QStringList> scripts;  ///< a.txt, b.txt, ...
    QStringList args;
    int nExit;
    std::vector<std::string> testCases;  ///< in the order run
    const char* pszSummary;              ///< a regular expression
};

std::ostream& operator<<(std::ostream& os, const RepeatCase& c)
{
    return os << c.pszName;
}

class RepeatRun : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatRun, EachPassIsARunOfItsOwn)
{
    const RepeatCase& c = GetParam();
    CCliRunner cli;
    QStringList args = {QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--log-dir"),
                        cli.Path(QStringLiteral("logs")), QStringLiteral("--report"), cli.Path(QStringLiteral("r.xml"))};
    args += c.args;
    QDir().mkpath(cli.Path(QStringLiteral("logs")));
    for (std::size_t i = 0; i < c.scripts.size(); ++i)
        args << cli.WriteScript(QString(QChar(u'a' + static_cast<char16_t>(i))) + QStringLiteral(".txt"), c.scripts[i]);
    const CliResult result = cli.Run(args);
    EXPECT_EQ(result.nExit, c.nExit) << result.err.toStdString();
    const std::vector<std::string> cases = TestCases(CCliRunner::ReadFile(cli.Path(QStringLiteral("r.xml"))));
    EXPECT_EQ(cases, c.testCases);
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pszSummary)).match(QString::fromStdString(Summary(result.err))).hasMatch())
        << Summary(result.err);
    // One log per run, numbered by its pass, each a whole log of that run.
    QStringList expectedLogs;
    for (const std::string& strCase : cases) {
        const QStringList parts = QString::fromStdString(strCase).split(QLatin1Char(' '));
        const QString strStem = parts[0].chopped(4);
        expectedLogs << QStringLiteral("%1-%2.log").arg(strStem).arg(parts[1].mid(1).toInt(), 4, 10, QLatin1Char('0'));
    }
    expectedLogs.sort();
    EXPECT_EQ(QDir(cli.Path(QStringLiteral("logs"))).entryList(QDir::Files, QDir::Name), expectedLogs);
    for (const QString& strLog : expectedLogs) {
        const QByteArray log = CCliRunner::ReadFile(cli.Path(QStringLiteral("logs/") + strLog));
        EXPECT_TRUE(log.startsWith("Pakrun - ")) << strLog.toStdString();
        EXPECT_EQ(log.count("Pakrun - "), 1) << strLog.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, RepeatRun,
    ::testing::Values(
        RepeatCase{"ThreePasses", {kPasses}, {QStringLiteral("--repeat"), QStringLiteral("3")}, 0,
                   {"a.txt #1", "a.txt #2", "a.txt #3"},
                   // On loop:// every step takes microseconds: any of them may be the slowest.
                   "^pakrun-cli: 3 runs: 3 finished, 0 did not finish; slowest step: "
                   "a\\.txt:(4 >SEND\\[0\\]|5 >RECEIVE\\[0\\]|6 >END) [0-9.]+ ms \\(pass [123]\\)$"},
        RepeatCase{"PassAfterPassOfEveryScript", {kPasses, kTimesOut}, {QStringLiteral("--repeat=2")}, 4,
                   {"a.txt #1", "b.txt #1 failed", "a.txt #2", "b.txt #2 failed"},
                   "^pakrun-cli: 4 runs: 2 finished, 2 did not finish; slowest step: b\\.txt:7 >RECEIVE\\[1\\] [0-9.]+ ms \\(pass [12]\\)$"},
        RepeatCase{"FailFastStopsAtTheFirstFailedPass", {kTimesOut, kPasses},
                   {QStringLiteral("--repeat=5"), QStringLiteral("--fail-fast")}, 4, {"a.txt #1 failed"},
                   "^pakrun-cli: 1 runs: 0 finished, 1 did not finish; slowest step: a\\.txt:7 "}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.pszName); });

TEST(RepeatUntilCancelled, RunsUntilASignalAndCountsOnlyThePassesItFinished)
{
    CCliRunner cli;
    const QString strScript = cli.WriteScript(QStringLiteral("a.txt"), kPasses);
    const auto pProcess = cli.Start({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--repeat"),
                                     QStringLiteral("0"), QStringLiteral("--report"),
                                     cli.Path(QStringLiteral("r.json")), strScript});
    QByteArray out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.count(">END") < 3 && std::chrono::steady_clock::now() < deadline && pProcess->state() == QProcess::Running) {
        pProcess->waitForReadyRead(100);
        out += pProcess->readAllStandardOutput();
    }
    ASSERT_GE(out.count(">END"), 3) << "three passes ran";
    ASSERT_EQ(::kill(static_cast<pid_t>(pProcess->processId()), SIGINT), 0);
    const CliResult result = CCliRunner::Finish(*pProcess);
    EXPECT_EQ(result.nExit, 0) << result.err.toStdString();
    const QJsonArray runs = QJsonDocument::fromJson(CCliRunner::ReadFile(cli.Path(QStringLiteral("r.json"))))
                                .object()[QStringLiteral("scripts")].toArray();
    ASSERT_GE(runs.size(), 3);
    int nFinished = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i][QStringLiteral("pass")].toInt(), i + 1);
        nFinished += runs[i][QStringLiteral("outcome")].toString() == QLatin1String("finished");
    }
    // The run the signal stopped, if it had not finished, is in the report but not in the count.
    const std::string strExpected = "pakrun-cli: " + std::to_string(nFinished) + " runs: " + std::to_string(nFinished)
        + " finished, 0 did not finish";
    EXPECT_EQ(Summary(result.err).substr(0, strExpected.size()), strExpected);
}

/// The runs of a JUnit report that carry their log, and of a JSON report that carry steps.
int RunsWithTheirRecord(const QByteArray& report, bool bJunit)
{
    int nWith = 0;
    if (!bJunit) {
        const QJsonArray runs = QJsonDocument::fromJson(report).object()[QStringLiteral("scripts")].toArray();
        for (const QJsonValue& run : runs)
            nWith += !run[QStringLiteral("steps")].toArray().isEmpty();
        return nWith;
    }
    QXmlStreamReader reader(report);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("system-out"))
            nWith += reader.readElementText().startsWith(QLatin1String("Pakrun - "));
    }
    return nWith;
}

TEST(RepeatWithReport, ManyPassesFitInAFewFileDescriptors)
{
    // Far more passes than the child may open files: a pass that kept one open would run out.
    constexpr int nPasses = 300;
    for (const char* pszReport : {"r.xml", "r.json"}) {
        CCliRunner cli;
        const QString strReport = cli.Path(QString::fromLatin1(pszReport));
        const auto pProcess = cli.Start({QStringLiteral("--device"), QStringLiteral("loop://"), QStringLiteral("--repeat"),
                                         QString::number(nPasses), QStringLiteral("--report"), strReport,
                                         cli.WriteScript(QStringLiteral("a.txt"), kPasses)},
                                        [] {
                                            const rlimit limit{64, 64};
                                            ::setrlimit(RLIMIT_NOFILE, &limit);
                                        });
        const CliResult result = CCliRunner::Finish(*pProcess);
        EXPECT_EQ(result.nExit, 0) << pszReport << ": " << result.err.toStdString();
        EXPECT_EQ(RunsWithTheirRecord(CCliRunner::ReadFile(strReport), strReport.endsWith(QLatin1String(".xml"))), nPasses)
            << pszReport;
    }
}

} // namespace
} // namespace pakrun
