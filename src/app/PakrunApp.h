#pragma once
// The application object: starts the program, owns the main frame, the document type and
// the recent-file list, and handles the application's commands. It does no idle-time work:
// the main frame follows the inputs of its states by signals.

#include "app/RecentFileList.h"
#include "app/RunHistory.h"
#include "doc/LogFolder.h"
#include "lang/Translation.h"
#include "shell/CommandTarget.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

namespace pakrun {

class CDocTemplate;
class CMainFrame;
class CPakrunDoc;

class CPakrunApp : public QApplication, public CCommandTarget {
    Q_OBJECT
public:
    CPakrunApp(int& argc, char** argv);
    ~CPakrunApp() override;

    /// The running application, or nullptr when the QApplication is not a CPakrunApp.
    static CPakrunApp* GetApp();
    /// The language of this start: PAKRUN_LANG, else the one chosen with 言語 / Language.
    static ELanguage ChosenLanguage();

    /// Reads the recent files, makes the main frame and the document type, shows the frame
    /// maximized and opens the file named in args (the first argument that is not an option;
    /// others are ignored). A file that cannot be opened is told in a box; the program stays.
    bool InitInstance(const QStringList& args);
    /// Writes the recent files back and destroys the main frame with its windows.
    void ExitInstance();
    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }

    /// Opens the file *pPath (or activates its window when it is open already) and puts it
    /// on the recent-file list; with a null pPath, a new untitled document.
    CPakrunDoc* OpenDocumentFile(const QString* pPath);

    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    void OnAppLanguage();
    void OnAppExit();
    void OnOpenRecentFile(int nID);

    /// The program's directory with a trailing '/', or an empty string.
    QString GetAppDirectory() const;
    /// Makes GetAppDirectory answer strDir instead (tests); an empty strDir undoes it.
    void SetAppDirectory(const QString& strDir) { m_strAppDirectory = strDir; }

    /// Whether every run's log is also kept in the log folder (a setting; on unless switched
    /// off).
    bool IsKeepingLogs() const { return m_bKeepingLogs; }
    void SetKeepingLogs(bool bKeep);
    /// The folder where the logs are kept.
    CLogFolder GetLogFolder() const { return CLogFolder(); }

    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    /// The runs that left a log, for the Recent runs dialog.
    CRunHistory& GetRunHistory() { return m_runHistory; }
    void AddToRecentFileList(const QString& strPath);

signals:
    /// The keeping of logs in the log folder was switched on (true) or off.
    void KeepingLogsChanged(bool bKeep);

private:
    /// The application's commands: new, open, the recent files, language, about, exit.
    void DeclareCommands();

    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CDocTemplate> m_pDocTemplate;
    CRecentFileList m_recentFiles;
    CRunHistory m_runHistory;
    QString m_strAppDirectory;
    bool m_bKeepingLogs = true;
};

} // namespace pakrun
