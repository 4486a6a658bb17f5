// The rules by which a command is carried out and enabled along its route.

#include "ShellTests.h"

#include "shell/CommandRouter.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace pakrun::test {

namespace {

/// A stop on the route, described by a token: "h" has a command handler, "u+" / "u-" has an
/// update handler that enables / disables, "u0" one that leaves the decision to the route,
/// "." nothing, "x" only another command (with a handler and an update that enables),
/// "null" an empty place; tokens combine ("hu-").
class CFakeTarget : public CCommandTarget {
public:
    CFakeTarget(const QString& strToken, int nID)
    {
        SCommandEntry entry{nID, nullptr};
        if (strToken.contains(QLatin1Char('h')))
            entry.fnCommand = [this, nID] { m_nExecuted = nID; };
        if (strToken.contains(QStringLiteral("u+")))
            entry.fnUpdate = [](CCmdUI& cmdUI) { cmdUI.Enable(true); };
        else if (strToken.contains(QStringLiteral("u-")))
            entry.fnUpdate = [](CCmdUI& cmdUI) { cmdUI.Enable(false); };
        else if (strToken.contains(QStringLiteral("u0")))
            entry.fnUpdate = [](CCmdUI&) {};
        const SCommandEntry other{nID + 1, [this, nID] { m_nExecuted = nID + 1; },
                                  [](CCmdUI& cmdUI) { cmdUI.Enable(true); }};
        SetCommands({strToken.contains(QLatin1Char('x')) ? other : entry});
    }

    int m_nExecuted = 0;
};

} // namespace

class CRoutingTest : public QObject {
    Q_OBJECT
private slots:
    void route_data();
    void route();
};

void CRoutingTest::route_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("executor");

    QTest::newRow("no handler anywhere") << ". . ." << false << -1;
    QTest::newRow("handler at the end") << ". . h" << true << 2;
    QTest::newRow("first handler carries it out") << "h . h" << true << 0;
    QTest::newRow("update disables a handled command") << ". u- h" << false << 2;
    QTest::newRow("update enables without a handler") << "u+ . ." << true << -1;
    QTest::newRow("update without Enable, handler later") << "u0 . h" << true << 2;
    QTest::newRow("update without Enable, no handler") << "u0 . ." << false << -1;
    QTest::newRow("first update handler decides") << "u- u+ h" << false << 2;
    QTest::newRow("update found after an earlier handler") << "h u- ." << false << 0;
    QTest::newRow("handler and update in one target") << "hu- . ." << false << 0;
    QTest::newRow("another command's entries count for nothing") << "x x ." << false << -1;
    QTest::newRow("handler past another command's entries") << "x . h" << true << 2;
    QTest::newRow("empty places are skipped") << "null . h" << true << 2;
}

void CRoutingTest::route()
{
    QFETCH(QString, route);
    QFETCH(bool, enabled);
    QFETCH(int, executor);

    const int nID = 4711;
    std::vector<std::unique_ptr<CFakeTarget>> targets;
    CommandRoute path;
    for (const QString& strToken : route.split(QLatin1Char(' '))) {
        targets.push_back(strToken == QLatin1String("null") ? nullptr : std::make_unique<CFakeTarget>(strToken, nID));
        path.push_back(targets.back().get());
    }
    QCOMPARE(RouteUpdate(path, nID), enabled);
    QCOMPARE(RouteCommand(path, nID), executor >= 0);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i])
            QCOMPARE(targets[i]->m_nExecuted, static_cast<int>(i) == executor ? nID : 0);
    }
}

int RunRoutingTests(int argc, char** argv)
{
    CRoutingTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "RoutingTest.moc"
