#pragma once
// The communicating dialog: a small frameless window with "通信中 …" and a Cancel button,
// shown for as long as a run holds its lock. It only shows progress (the script line being
// carried out, the bytes a waiting receive has taken) and asks for a cancel; the run it
// belongs to decides when it goes. It takes the keyboard focus, so Esc asks for the cancel;
// Enter does nothing.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pakrun {

class CCommDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCommDlg(QWidget* pParent);

    /// Shows the window and gives it the keyboard focus.
    void ShowAndFocus();

    /// The line being carried out (0-based nLine and its text) and the bytes a waiting
    /// receive has taken so far (-1: no receive waits).
    void SetProgress(int nLine, const QString& strLine, int nReceived);

    QPushButton* GetCancelButton() const { return m_pCancel; }
    QString GetProgressText() const;

signals:
    /// The user pressed Cancel or Esc.
    void CancelRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    QPushButton* m_pCancel;
    QLabel* m_pLine;
    QLabel* m_pReceived;
};

} // namespace pakrun
