#pragma once
// The modeless find and replace dialogs of the editor. The dialog only collects what to look
// for; the view that owns it does the search when asked.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace pakrun {

/// What a find or replace asks for.
struct FindOptions {
    QString strFind;
    QString strReplace;
    bool bMatchCase = false;
    bool bWholeWord = false;
    bool bDown = true;
};

/// The last find or replace of any window, script or log: F3 goes on with it in every one.
FindOptions& LastFind();

class CFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    CFindReplaceDlg(bool bReplace, const FindOptions& options, QWidget* pParent);

    bool IsReplace() const { return m_bReplace; }
    FindOptions Options() const;
    void SetOptions(const FindOptions& options);
    /// Shows or clears the note that the text was not found.
    void ShowNotFound(bool bNotFound);
    /// Tells how many occurrences Replace All replaced.
    void ShowReplaced(int nCount);
    /// The line under the fields that tells what a search or a replacement found.
    QString GetResultText() const;

signals:
    void FindNextClicked();
    void ReplaceClicked();
    void ReplaceAllClicked();

private:
    void UpdateButtons();

    bool m_bReplace;
    QLineEdit* m_pFind;
    QLineEdit* m_pReplace = nullptr;
    QCheckBox* m_pWholeWord;
    QCheckBox* m_pMatchCase;
    QRadioButton* m_pUp = nullptr;
    QRadioButton* m_pDown = nullptr;
    QLabel* m_pNotFound;
    QList<QWidget*> m_needText;  ///< buttons that need something to look for
};

} // namespace pakrun
