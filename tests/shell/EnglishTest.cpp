// The main window with the English translation (PAKRUN_LANG=en), on the offscreen platform:
// menus and panes show no Japanese but the language item, which names itself in both, and
// the language item keeps the choice in the settings for the next start.

#include "GuiTestSupport.h"
#include "GuiTestMain.h"
#include "Screenshot.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pakrun;
using namespace pakrun::test;

class CEnglishTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menusAndPanesInEnglish();
    void languageItemKeepsTheChoice_data();
    void languageItemKeepsTheChoice();

private:
    CPakrunApp* m_pApp = nullptr;
    CMainFrame* m_pFrame = nullptr;
    QTemporaryDir m_appDir;
};

void CEnglishTest::init()
{
    m_pApp = CPakrunApp::GetApp();
    m_pFrame = StartShell(m_appDir.path());
    QVERIFY(m_pFrame);
}

void CEnglishTest::cleanup()
{
    StopShell();
}

void CEnglishTest::menusAndPanesInEnglish()
{
    QStringList texts = AllMenuTexts();
    QCOMPARE(MenuBarTitles().join(u'|'), QStringLiteral("&File|&Run|&Help"));
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    QCOMPARE(MenuBarTitles().join(u'|'), QStringLiteral("&File|&Edit|&Run|&Window|&Help"));
    texts += AllMenuTexts();
    for (QAction* pAction : m_pFrame->findChildren<QAction*>())
        texts << pAction->statusTip() << pAction->toolTip();
    texts << m_pFrame->GetMessagePane()->text();
    for (const QString& str : texts) {
        if (!str.startsWith(QStringLiteral("言語 / Language")))
            QVERIFY2(!HasJapanese(str), qPrintable(str));
    }
    QCOMPARE(m_pFrame->GetMessagePane()->text(), QStringLiteral("Ready"));
    SaveScreenshot(m_pFrame, QStringLiteral("main-window-english"));
}

void CEnglishTest::languageItemKeepsTheChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kept");  // the setting afterwards
    QTest::newRow("Japanese") << QStringLiteral("日本語") << QStringLiteral("ja");
    QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("en");
    QTest::newRow("cancel keeps the last choice") << QStringLiteral("Cancel") << QStringLiteral("en");
}

void CEnglishTest::languageItemKeepsTheChoice()
{
    QFETCH(QString, button);
    QFETCH(QString, kept);
    AnswerNextBox(button);
    Trigger(ID_APP_LANGUAGE);
    QTRY_VERIFY_WITH_TIMEOUT(AllAnswered(), 30000);
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(!HasJapanese(boxes[0].strText), qPrintable(boxes[0].strText));
    QCOMPARE(OpenAppSettings().value(QStringLiteral("Settings/Language")).toString(), kept);
}

int main(int argc, char** argv)
{
    return RunGuiTests(argc, argv, "en", {RunTestObject<CEnglishTest>});
}

#include "EnglishTest.moc"
