#pragma once
// The communicating dialog: a small frameless window with "通信中 …" and a Cancel button
// that exists for exactly as long as a run. Its creation locks the main frame (m_bRunning,
// grey menu bar); its destruction closes the port and unlocks the frame. Below its texts it
// shows the script line being carried out and the bytes a waiting receive has taken.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pakrun {

class ICommPort;

class CCommDlg : public QDialog {
    Q_OBJECT
public:
    /// Creates the window over the view pParent and locks the main frame.
    CCommDlg(ICommPort& port, QWidget* pParent);
    ~CCommDlg() override;

    /// Ends the window: closes the port, restores the menu bar and clears m_bRunning. The
    /// object itself goes at the next event loop pass, so this is safe inside its own click.
    void DestroyWindow();
    bool IsDestroyed() const { return m_bDestroyed; }

    /// The line being carried out (0-based nLine and its text) and the bytes a waiting
    /// receive has taken so far (-1: no receive waits).
    void SetProgress(int nLine, const QString& strLine, int nReceived);

    QPushButton* GetCancelButton() const { return m_pCancel; }
    QString GetProgressText() const;

signals:
    /// The Cancel button found no one on the command route to end the run.
    void CancelUnhandled();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void OnCreate();
    void OnDestroy();
    void OnCancel();

    ICommPort& m_port;
    QPushButton* m_pCancel;
    QLabel* m_pLine;
    QLabel* m_pReceived;
    bool m_bDestroyed = false;
};

} // namespace pakrun
