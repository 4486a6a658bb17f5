// The main window with the English translation (PAKRUN_LANG=en), on the offscreen platform:
// menus and panes show no Japanese but the language item, which names itself in both, and
// the language item keeps the choice in the settings for the next start.

#include "ShellTestSupport.h"
#include "Screenshot.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pakrun;
using namespace pakrun::test;

namespace {

bool HasJapanese(const QString& str)
{
    static const QRegularExpression kJapanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return str.contains(kJapanese);
}

/// Every title and item of the menu bar, shown as the user opens each popup.
QStringList MenuTexts(CMainFrame* pFrame)
{
    QStringList texts = MenuBarTitles(pFrame);
    for (const QString& strTitle : MenuBarTitles(pFrame)) {
        QMenu* pMenu = MenuBarPopup(pFrame, strTitle);
        emit pMenu->aboutToShow();
        texts += MenuItems(pMenu);
    }
    return texts;
}

} // namespace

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
    m_pFrame = StartShell(m_pApp, m_appDir.path());
    QVERIFY(m_pFrame);
}

void CEnglishTest::cleanup()
{
    StopShell(m_pApp);
}

void CEnglishTest::menusAndPanesInEnglish()
{
    QStringList texts = MenuTexts(m_pFrame);
    QCOMPARE(MenuBarTitles(m_pFrame).join(u'|'), QStringLiteral("&File|&Run|&Help"));
    Trigger(m_pFrame, ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    QCOMPARE(MenuBarTitles(m_pFrame).join(u'|'), QStringLiteral("&File|&Edit|&Run|&Window|&Help"));
    texts += MenuTexts(m_pFrame);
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
    QString strText;
    AnswerNextModal([&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        QVERIFY(pBox);
        strText = pBox->text();
        for (QAbstractButton* pButton : pBox->buttons()) {
            if (pButton->text() == button)
                pButton->click();
        }
    });
    Trigger(m_pFrame, ID_APP_LANGUAGE);
    QTRY_VERIFY_WITH_TIMEOUT(ModalAnswered(), 30000);
    QVERIFY2(!HasJapanese(strText), qPrintable(strText));
    QCOMPARE(OpenAppSettings().value(QStringLiteral("Settings/Language")).toString(), kept);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PAKRUN_LANG", "en");
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    CPakrunApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    CEnglishTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EnglishTest.moc"
