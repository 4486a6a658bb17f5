#pragma once
// The editor window of a document: a plain-text editor for scripts and logs (fixed-pitch
// Japanese font, no wrapping, white page), the script text and message boxes of a run, the
// Run and Cancel commands, close without saving, and find and replace. The view starts a
// run (CRunSession, on a thread of its own) and shows its progress and outcome; the run
// reaches the text and the boxes through a relay; the run's log leaves by RunLogReady.
//
// Errors at this seam: the engine's alerts and a run's port failures are shown here in boxes.

#include "dlg/FindReplaceDlg.h"
#include "dlg/RunRecord.h"
#include "run/RunEngine.h"
#include "script/Script.h"
#include "script/ScriptText.h"
#include "session/ScriptRelay.h"
#include "shell/CommandTarget.h"
#include "shell/RunLock.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pakrun {

class CCommDlg;
class CPakrunDoc;
class CScriptHighlighter;
class CRunSession;

class CPakrunView : public QPlainTextEdit,
                    public CCommandTarget,
                    public IScriptText,
                    public IAlerts {
    Q_OBJECT
public:
    CPakrunView(CPakrunDoc* pDoc, QWidget* parent = nullptr);
    ~CPakrunView() override;

    CPakrunDoc* GetDocument() const { return m_pDoc; }
    /// Where the Run command learns the number of the port to open (the main frame's choice).
    void SetCommPortSource(std::function<int()> fnCommPort) { m_fnCommPort = std::move(fnCommPort); }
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
    void ShowAlert(const msg::Message& text, EAlertIcon icon) override;
    /// Selects the error's line (when it has one) and shows its box, which names the line.
    void ShowScriptError(const ScriptError& error);
    /// Checks the whole script as the Run command does before the port opens; shows the
    /// first error, or that there is none with the number of packets.
    void OnCheckScript();

    void OnCommStart();
    void OnCommCancel();
    void OnCloseNoSave();
    void OnUpdateCloseNoSave(CCmdUI& cmdUI);
    void OnEditFind();
    void OnEditRepeat();
    void OnEditReplace();

signals:
    /// A run of this view ended with a log to show (CP932 bytes); record tells of the run
    /// (its log not yet kept anywhere).
    void RunLogReady(const QByteArray& baLog, const pakrun::RunRecord& record);
    /// What the view's commands or the status bar show may have changed: the text, the
    /// cursor, the selection, undo, or the text looked for.
    void StatesChanged();
    /// A run of this view is about to start: pRun may be followed (it lives until the
    /// view's next run or the view goes).
    void RunStarting(pakrun::CRunSession* pRun);
    /// The run's device is one that Pakrun serves (pty://, listen://) and can be reached
    /// as strWhere ("pty: /dev/pts/7"); empty once the run has let it go.
    void DeviceServed(const QString& strWhere);

public:

    /// Looks for the text of options from the selection on, once round the text; selects it.
    bool FindText(const FindOptions& options);
    /// Replaces every occurrence as one undo step; returns how many.
    int ReplaceAll(const FindOptions& options);

    /// The margin left of the text that shows line numbers (boxes speak of lines by number).
    QWidget* GetLineNumberArea() const { return m_pLineNumbers; }
    /// Width of that margin for the current number of lines.
    int LineNumberWidth() const;
    /// Paints the numbers of the visible lines into the margin.
    void PaintLineNumbers(const QRect& rect);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    /// The box of an alert; nLine (from 0) names the line it concerns, -1 none.
    void ShowAlertBox(const msg::Message& text, EAlertIcon icon, int nLine);
    /// Read-only or editable; read-only keeps the caret keys.
    void SetViewReadOnly(bool bReadOnly);
    void UpdateLineNumberWidth();
    /// Lays the margin along the left of the view's contents.
    void PlaceLineNumbers();
    void UpdateLineNumbers(const QRect& rect, int nScrolled);
    void OnCreate();
    /// The view's commands, with their update handlers.
    void DeclareCommands();
    bool HasText() const;
    bool CheckEncodable();
    /// Ends the run of this view: the dialog goes (closing the port) and the engine stops.
    void CancelRun();
    void ShowCommDlg();
    void OnRunActiveChanged(bool bActive);
    void OnRunReleased();
    void OnRunFailed(const QString& strWhat);
    void OnRunProgress(int nLine, int nReceived);
    void OnRunStepStarted(const StepStart& step);
    void OnRunLogWritten(const QString& strLines);
    void OnRunEnded(const RunOutcome& outcome);
    void OnRunLogReady(const QByteArray& baLog);
    void ShowCommFailure(const RunOutcome& outcome);
    void ShowFindDialog(bool bReplace);
    void OnFindNextClicked();
    void OnReplaceClicked();
    void OnReplaceAllClicked();

    QWidget* m_pLineNumbers = nullptr;
    CPakrunDoc* m_pDoc;
    CScriptHighlighter* m_pHighlighter;
    std::function<int()> m_fnCommPort;
    // The text and boxes as a run's thread reaches them; the script reaches them so too.
    CScriptRelay m_relay;
    // No pump while the header compiles: the run host's pump blocks for up to its wake-up
    // bound, which would stall the scan once per quoted field for nothing.
    CScript m_script;
    std::unique_ptr<CRunSession> m_pRun;  ///< the last run of this view
    std::optional<CRunLockGuard> m_runLock;  ///< held while m_pRun is active
    RunRecord m_runRecord;                   ///< the last run: its script, start and end
    QElapsedTimer m_runTimer;                ///< since the last run started
    QPointer<CCommDlg> m_pCommDlg;
    QPointer<CFindReplaceDlg> m_pFindDlg;

    static CPakrunView* s_pRunningView;  ///< the view whose run goes on; Cancel goes there
};

} // namespace pakrun
