#pragma once
// The window of a long result log: a read-only list of its lines that decodes only the
// lines in view (CLogLines), with line numbers, the caret keys of a read-only editor (a line
// at a time, Shift to select, Ctrl+Home and Ctrl+End), Copy, Select All and Find. The
// document keeps the bytes; Save writes them as they are.

#include "dlg/FindReplaceDlg.h"
#include "shell/CommandTarget.h"

#include <QListView>
#include <QPointer>

namespace pakrun {

class CLogLines;

class CLogViewer : public QListView, public CCommandTarget {
    Q_OBJECT
public:
    CLogViewer(const CLogLines& lines, QWidget* pParent = nullptr);

    /// The line of the caret, from 0.
    int GetCurrentLine() const;
    /// Makes line nLine (from 0) current and selected, and shows it.
    void SelectLine(int nLine);
    /// The text of the selected lines, joined by '\n'.
    QString SelectedText() const;
    /// Looks for the text of options from the line after the caret's, once round the log;
    /// selects the line that holds it.
    bool FindText(const FindOptions& options);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

signals:
    /// The caret or the selection moved: the status bar and the commands follow.
    void StatesChanged();

private:
    void DeclareCommands();
    void OnCopy();
    void OnEditFind();
    void OnEditRepeat();
    void OnFindNextClicked();
    bool HasSelection() const;

    const CLogLines& m_lines;
    QPointer<CFindReplaceDlg> m_pFindDlg;
};

} // namespace pakrun
