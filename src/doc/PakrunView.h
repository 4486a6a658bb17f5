#pragma once
// The editor window of a document: a plain-text editor for scripts and logs (fixed-pitch
// Japanese font, no wrapping, white page), the script text and message boxes of a run, the
// Run and Cancel commands, close without saving, and find and replace.

#include "app/CommandTarget.h"
#include "dlg/FindReplaceDlg.h"
#include "run/RunEngine.h"
#include "script/Script.h"
#include "script/ScriptText.h"
#include "serial/SerialPort.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <memory>
#include <string>

namespace pakrun {

class CCommDlg;
class CPakrunDoc;
class CScriptHighlighter;
class CViewRunHost;

class CPakrunView : public QPlainTextEdit,
                    public ICommandTarget,
                    public IScriptText,
                    public IAlerts {
    Q_OBJECT
public:
    CPakrunView(CPakrunDoc* pDoc, QWidget* parent = nullptr);
    ~CPakrunView() override;

    CPakrunDoc* GetDocument() const { return m_pDoc; }
    /// Takes the main frame's pending text when its flag is raised, and lowers the flag.
    void OnInitialUpdate();
    /// True from the start of a run of this view until its communicating dialog is gone.
    bool IsRunning() const;
    /// The window that holds this view (its child frame).
    QWidget* GetParentFrame() const;
    /// The communicating dialog while a run goes on, else nullptr.
    CCommDlg* GetCommDlg() const;
    /// Whether the text is coloured as a script (line 0 carries the signature).
    bool IsHighlightedAsScript() const;

    // The script text of a run.
    int GetLineCount() const override;
    std::string GetLine(int nLine) const override;
    void SelectLine(int nLine) override;
    void SelectCharacter(int nPosition);
    // The error boxes of a run.
    void ShowAlert(const std::string& strText, EAlertIcon icon) override;

    // Command routing.
    bool OnCommand(int nID) override;
    bool HasCommandHandler(int nID) const override;
    bool OnUpdateCommand(CCmdUI& cmdUI) override;

    void OnCommStart();
    void OnCommCancel();
    void OnCloseNoSave();
    void OnUpdateCloseNoSave(CCmdUI& cmdUI);
    void OnEditFind();
    void OnEditRepeat();
    void OnEditReplace();

    /// Progress of the run for the communicating dialog.
    void OnRunProgress(int nLine, int nReceived);

    /// Looks for the text of options from the selection on, once round the text; selects it.
    bool FindText(const FindOptions& options);
    /// Replaces every occurrence as one undo step; returns how many.
    int ReplaceAll(const FindOptions& options);

private:
    void OnCreate();
    bool UpdateEditCommand(CCmdUI& cmdUI);
    bool HasText() const;
    bool CheckEncodable();
    /// Ends the run of this view: the dialog goes (closing the port) and the engine stops.
    void CancelRun();
    void DestroyCommDlg();
    void EndRun(const RunOutcome& outcome);
    void ShowCommFailure(const RunOutcome& outcome);
    void ShowFindDialog(bool bReplace);
    void OnFindNextClicked();
    void OnReplaceClicked();
    void OnReplaceAllClicked();

    CPakrunDoc* m_pDoc;
    CScriptHighlighter* m_pHighlighter;
    std::unique_ptr<CViewRunHost> m_pHost;
    CSerialPort m_port;
    // No pump while the header compiles: the run host's pump blocks for up to its wake-up
    // bound, which would stall the scan once per quoted field for nothing.
    CScript m_script;
    CRunEngine* m_pEngine = nullptr;  ///< the engine of the run going on, else null
    QPointer<CCommDlg> m_pCommDlg;
    QPointer<CFindReplaceDlg> m_pFindDlg;

    static CPakrunView* s_pRunningView;  ///< the view whose run goes on; Cancel goes there
    static FindOptions s_findOptions;    ///< the last find, for F3 in any view
};

} // namespace pakrun
