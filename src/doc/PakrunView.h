#pragma once
// The editor window of a document: a plain-text editor for scripts and logs, the script text
// and message boxes of a run, and the Run and Cancel commands.

#include "app/CommandTarget.h"
#include "script/ScriptText.h"

#include <QPlainTextEdit>

#include <string>

namespace pakrun {

class CPakrunDoc;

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
    /// True while a run started from this view goes on.
    bool IsRunning() const { return m_bRunning; }

    // The script text of a run.
    int GetLineCount() const override;
    std::string GetLine(int nLine) const override;
    void SelectLine(int nLine) override;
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

private:
    CPakrunDoc* m_pDoc;
    bool m_bRunning = false;
};

} // namespace pakrun
