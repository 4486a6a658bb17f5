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
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pakrun;
using namespace pakrun::test;

// Each slot runs against a shell that init starts and cleanup stops, so no window, document or
// modal box carries over from one slot or data row to the next.
class CEnglishTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menusAndPanesInEnglish();
    void languageItemKeepsTheChoice_data();
    void languageItemKeepsTheChoice();
    void fileNewStartsFromTheEnglishTemplate();
    void aboutBoxFileDialogAndMissingFileInEnglish();

private:
    CPakrunApp* m_pApp = nullptr;
    CMainFrame* m_pFrame = nullptr;
    // This folder is created once for the whole test object and serves as the program's directory
    // for every slot, so files copied into it by one slot stay there for the slots that run after
    // it.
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

// Texts come from the bare menu bar first, and then from the child menu bar that File>New brings
// up. Every action's status tip and tooltip, and the message pane, are added to them. Only a text
// that starts with the language item's own bilingual name may contain Japanese.
void CEnglishTest::menusAndPanesInEnglish()
{
    QStringList texts = AllMenuTexts();
    QCOMPARE(MenuBarTitles().join(u'|'), QStringLiteral("&File|&View|&Run|&Help"));
    // Opening a document is what switches the bar from four menus to six, with Edit and Window
    // added.
    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    QCOMPARE(MenuBarTitles().join(u'|'), QStringLiteral("&File|&Edit|&View|&Run|&Window|&Help"));
    texts += AllMenuTexts();
    for (QAction* pAction : m_pFrame->findChildren<QAction*>())
        texts << pAction->statusTip() << pAction->toolTip();
    texts << m_pFrame->GetMessagePane()->text();
    // The language item is exempt because its text names both languages on purpose, so the user
    // can find it in either one.
    for (const QString& str : texts) {
        if (!str.startsWith(QStringLiteral("言語 / Language")))
            QVERIFY2(!HasJapanese(str), qPrintable(str));
    }
    QCOMPARE(m_pFrame->GetMessagePane()->text(), QStringLiteral("Ready"));
    SaveScreenshot(m_pFrame, QStringLiteral("main-window-english"));
}

// Each row names the button pressed in the language box and the value of Settings/Language
// expected afterwards. Cancel must leave the stored value as it was, which is "en" after the
// English row or under the English start.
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
    // The answer is queued before the command, because the box comes up while the command runs.
    AnswerNextBox(button);
    Trigger(ID_APP_LANGUAGE);
    // Polled for up to 30 seconds, since the box may be answered only after the event loop has
    // run.
    QTRY_VERIFY_WITH_TIMEOUT(AllAnswered(), 30000);
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(!HasJapanese(boxes[0].strText), qPrintable(boxes[0].strText));
    // The value is read from the settings store rather than from the running program, because that
    // is what the next start will see.
    QCOMPARE(OpenAppSettings().value(QStringLiteral("Settings/Language")).toString(), kept);
}

// The templates are copied from the source tree into the program's folder, so both the English and
// the Japanese file sit beside the program.
void CEnglishTest::fileNewStartsFromTheEnglishTemplate()
{
    // Both templates beside the program: the English one is taken.
    for (const char* pszName : {"Pakrun.txt", "Pakrun_en.txt"})
        QVERIFY(QFile::copy(QStringLiteral(PAKRUN_SOURCE_DIR "/src/res/") + QLatin1String(pszName),
                            QDir(m_appDir.path()).filePath(QLatin1String(pszName))));
    Trigger(ID_FILE_NEW);
    const QString strText = ViewText(ActiveView());
    // The English template is recognised by its opening line; only the first 80 characters are
    // printed on failure, to keep the message short.
    QVERIFY2(strText.startsWith(QStringLiteral("#Pakrun  test script")), qPrintable(strText.left(80)));
    QVERIFY(!HasJapanese(strText));
    // Without it, the Japanese one.
    QVERIFY(QFile::remove(QDir(m_appDir.path()).filePath(QStringLiteral("Pakrun_en.txt"))));
    Trigger(ID_FILE_NEW);
    QVERIFY(HasJapanese(ViewText(ActiveView())));
}

void CEnglishTest::aboutBoxFileDialogAndMissingFileInEnglish()
{
    bool bSeen = false;
    // The handler runs on the About dialog while it is modal. bSeen proves that it ran, and close
    // dismisses the dialog so Trigger can return.
    AnswerNextDialog([&](QWidget* pModal) {
        bSeen = true;
        for (const QLabel* pLabel : pModal->findChildren<QLabel*>())
            QVERIFY2(!HasJapanese(pLabel->text()), qPrintable(pLabel->text()));
        SaveScreenshot(pModal, QStringLiteral("shell-about-en"));
        pModal->close();
    });
    Trigger(ID_APP_ABOUT);
    QVERIFY(bSeen);

    // The file dialog is forced to Qt's own widgets, because only those carry the translated
    // button texts that can be checked here.
    QFileDialog dialog(m_pFrame, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QPushButton* pButton : dialog.findChildren<QPushButton*>())
        QVERIFY2(!HasJapanese(pButton->text()), qPrintable(pButton->text()));
    SaveScreenshot(&dialog, QStringLiteral("shell-file-dialog-en"));
    dialog.close();

    AnswerNextBox();
    // The path lies in a folder that does not exist, so opening fails. The error box that follows
    // must be in English and say "Cannot open".
    const QString strPath = QDir::temp().filePath(QStringLiteral("pakrun-no-such-dir/none.txt"));
    QVERIFY(!m_pApp->OpenDocumentFile(&strPath));
    const QList<SeenBox> boxes = TakeSeenBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(!HasJapanese(boxes[0].strText) && boxes[0].strText.contains(QStringLiteral("Cannot open")),
             qPrintable(boxes[0].strText));
}

int main(int argc, char** argv)
{
    // "en" selects the English translation for every slot of CEnglishTest.
    return RunGuiTests(argc, argv, "en", {RunTestObject<CEnglishTest>});
}

#include "EnglishTest.moc"
