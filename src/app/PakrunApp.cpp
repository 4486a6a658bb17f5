/*
 * The application object: it reads the language, the recent files, the run history and the keeping
 * of logs from the settings, makes the main frame and the document template, and carries out the
 * commands at the end of the frame's route (new, open, recent files, about, language, exit).
 * InitInstance makes the frame and the template; ExitInstance, run from the destructor, writes the
 * recent-file list back and destroys the template before the frame. Every change to the
 * recent-file list is written into the frame's File menu and followed by a scheduled update.
 */
#include "app/PakrunApp.h"

#include "app/AboutDlg.h"
#include "app/ChildFrame.h"
#include "app/CommandTable.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/TemplateText.h"
#include "dlg/ChoiceBox.h"
#include "doc/PakrunDoc.h"
#include "lang/Translation.h"
#include "res/PakrunIcons.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QSettings>

namespace pakrun {

static const char* const kDocName = "Pakrun";
/// The settings key of the language, "ja" or "en".
static const char* const kLanguageKey = "Settings/Language";
/// The settings key of the keeping of logs in the log folder, true or false.
static const char* const kKeepLogsKey = "Settings/KeepLogs";

// The commands are declared first. The language is read from the settings before the translations
// are installed, so a choice made with the language command shows only from the next start.
CPakrunApp::CPakrunApp(int& argc, char** argv) : QApplication(argc, argv)
{
    DeclareCommands();
    setApplicationName(QString::fromLatin1(kAppName));
    setWindowIcon(GetAppIcon());
    // The language chosen with 言語 / Language, unless PAKRUN_LANG names one for this start.
    const ELanguage eLanguage = ChosenLanguage();
    InstallTranslation(*this, eLanguage);
    // Qt's own dialogs and buttons (the file dialog, Yes/No) speak the same language.
    InstallQtTranslation(*this, eLanguage);
}

ELanguage CPakrunApp::ChosenLanguage()
{
    // This reads the settings at each call, so OnFileNew finds its template by the language stored
    // at that moment, even one chosen in this session.
    return ChooseLanguage(OpenAppSettings().value(QString::fromLatin1(kLanguageKey)).toString());
}

CPakrunApp::~CPakrunApp()
{
    // ExitInstance returns at once when no frame was made, so a destructor run without
    // InitInstance writes nothing.
    ExitInstance();
}

CPakrunApp* CPakrunApp::GetApp()
{
    return qobject_cast<CPakrunApp*>(QCoreApplication::instance());
}

bool CPakrunApp::InitInstance(const QStringList& args)
{
    QSettings settings = OpenAppSettings();
    m_recentFiles.ReadList(settings);
    m_runHistory.ReadList(settings);
    // Logs are kept when the key was never written.
    m_bKeepingLogs = settings.value(QString::fromLatin1(kKeepLogsKey), true).toBool();

    // The template is made after the frame and is handed the frame; ExitInstance resets them in
    // the reverse order.
    m_pMainWnd = std::make_unique<CMainFrame>();
    m_pDocTemplate = std::make_unique<CDocTemplate>(m_pMainWnd.get(), QString::fromUtf8(kDocName));
    m_pMainWnd->UpdateRecentFileMenu();

    // The window shows first, so that a file that cannot be opened is told in a box over it,
    // and the program stays open.
    m_pMainWnd->showMaximized();
    // Only the first argument that does not start with '-' is opened, and any later ones are
    // ignored.
    for (const QString& strArg : args) {
        if (strArg.startsWith(QLatin1Char('-')))
            continue;
        const QString strPath = strArg;
        OpenDocumentFile(&strPath);
        break;
    }
    return true;
}

void CPakrunApp::ExitInstance()
{
    if (!m_pMainWnd)
        return;
    QSettings settings = OpenAppSettings();
    m_recentFiles.WriteList(settings);
    m_pDocTemplate.reset();
    m_pMainWnd.reset();
}

// Without a path, this passes a null path to the template. With a path, the path is made absolute
// and compared with each open document's path: "dir/a.pak" is compared as its absolute form. A
// match is only activated, not read again, and only a file newly opened enters the recent list.
CPakrunDoc* CPakrunApp::OpenDocumentFile(const QString* pPath)
{
    if (!m_pDocTemplate)
        return nullptr;
    if (!pPath)
        return m_pDocTemplate->OpenDocumentFile(nullptr);

    const QString strFull = QFileInfo(*pPath).absoluteFilePath();
    for (CChildFrame* pChild : m_pMainWnd->GetChildFrames()) {
        if (pChild->GetDocument()->GetPathName() == strFull) {
            m_pMainWnd->GetMdiArea()->setActiveSubWindow(pChild);
            return pChild->GetDocument();
        }
    }
    CPakrunDoc* pDoc = m_pDocTemplate->OpenDocumentFile(&strFull);
    if (pDoc)
        AddToRecentFileList(strFull);
    return pDoc;
}

void CPakrunApp::OnFileNew()
{
    if (!m_pDocTemplate)
        return;
    // An unreadable template gives an empty document.
    std::string strTemplate;
    // The template file is looked up by the program's directory and the language stored now.
    ReadTemplateLines(FindTemplateFile(GetAppDirectory(), ChosenLanguage()), strTemplate);
    m_pDocTemplate->OpenNewDocument(QByteArray::fromStdString(strTemplate));
}

void CPakrunApp::OnFileOpen()
{
    const QString strPath = CFileDialog::GetOpenFileName(m_pMainWnd.get());
    if (!strPath.isEmpty())
        OpenDocumentFile(&strPath);
}

void CPakrunApp::OnAppAbout()
{
    CAboutDlg dlg(GetAppDirectory(), m_pMainWnd.get());
    dlg.exec();
}

void CPakrunApp::OnAppLanguage()
{
    const QStringList buttons{QStringLiteral("日本語"), QStringLiteral("English"), tr("キャンセル")};
    const int nChoice = ShowChoiceBox(m_pMainWnd.get(), QMessageBox::Question, QString::fromLatin1(kAppName),
                                      tr("表示に使う言語を選んでください。次回の起動から変わります。"), buttons);
    // Choice 0 stores the Japanese code and 1 the English one; 2, the cancel button, returns
    // without writing.
    if (nChoice > 1)
        return;
    QSettings settings = OpenAppSettings();
    settings.setValue(QString::fromLatin1(kLanguageKey),
                      LanguageCode(nChoice == 0 ? ELanguage::Japanese : ELanguage::English));
}

void CPakrunApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->close();
}

void CPakrunApp::OnOpenRecentFile(int nID)
{
    // The third recent-file command gives index 2. An index outside the list, as after the list
    // has shrunk, does nothing.
    const int nIndex = nID - ID_FILE_MRU_FILE1;
    if (nIndex < 0 || nIndex >= m_recentFiles.GetSize())
        return;
    const QString strPath = m_recentFiles.GetFile(nIndex);
    // A listed file that cannot be opened is dropped from the list, and the menu is written again.
    if (!OpenDocumentFile(&strPath)) {
        m_recentFiles.Remove(nIndex);
        if (m_pMainWnd) {
            m_pMainWnd->UpdateRecentFileMenu();
            m_pMainWnd->ScheduleUpdate();
        }
    }
}

QString CPakrunApp::GetAppDirectory() const
{
    // The directory ends in '/' unless it is empty, so callers can append a file name:
    // "/opt/pakrun" becomes "/opt/pakrun/".
    QString strDir = m_strAppDirectory.isEmpty() ? applicationDirPath() : m_strAppDirectory;
    if (!strDir.isEmpty() && !strDir.endsWith(QLatin1Char('/')))
        strDir += QLatin1Char('/');
    return strDir;
}

void CPakrunApp::SetKeepingLogs(bool bKeep)
{
    // The setting is written every time, but KeepingLogsChanged is emitted only when the value
    // really changes.
    const bool bChanged = bKeep != m_bKeepingLogs;
    m_bKeepingLogs = bKeep;
    QSettings settings = OpenAppSettings();
    settings.setValue(QString::fromLatin1(kKeepLogsKey), bKeep);
    if (bChanged)
        emit KeepingLogsChanged(bKeep);
}

void CPakrunApp::AddToRecentFileList(const QString& strPath)
{
    m_recentFiles.Add(strPath);
    if (m_pMainWnd) {
        m_pMainWnd->UpdateRecentFileMenu();
        m_pMainWnd->ScheduleUpdate();
    }
}

void CPakrunApp::DeclareCommands()
{
    std::vector<SCommandEntry> commands = {
        {ID_FILE_NEW, [this] { OnFileNew(); }},
        {ID_FILE_OPEN, [this] { OnFileOpen(); }},
        {ID_APP_ABOUT, [this] { OnAppAbout(); }},
        {ID_APP_LANGUAGE, [this] { OnAppLanguage(); }},
        {ID_APP_EXIT, [this] { OnAppExit(); }},
    };
    // A recent-file command is enabled while the list has a file at its place.
    for (int nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_FILE4; ++nID) {
        // With one file in the list, only the first recent-file command is enabled.
        commands.push_back({nID, [this, nID] { OnOpenRecentFile(nID); },
                            [this, nID](CCmdUI& cmdUI) { cmdUI.Enable(nID - ID_FILE_MRU_FILE1 < m_recentFiles.GetSize()); }});
    }
    SetCommands(std::move(commands));
}

} // namespace pakrun
