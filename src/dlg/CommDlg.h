#pragma once
// The communicating dialog: a small frameless window with "通信中 …" and a Cancel button,
// shown for as long as a run holds its lock. It only shows progress and asks for a cancel;
// the run it belongs to decides when it goes. Below its own texts it shows the script line
// being carried out, the bytes a waiting receive has taken ("n / N" for a counted one), the
// time a >WAIT or a receive's time-out has left, the time the run has taken, and on demand
// the newest lines of the log. The times run on a steady clock, shown by a timer that also
// shows the byte count, so a flood of progress costs one number per batch.
// It takes the keyboard focus, so Esc asks for the cancel; Enter does nothing.

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pakrun {

class CCommDlg : public QDialog {
    Q_OBJECT
public:
    /// The most log lines the details show.
    static constexpr int kDetailLines = 200;

    explicit CCommDlg(QWidget* pParent);

    /// Shows the window and gives it the keyboard focus.
    void ShowAndFocus();

    /// A new script line is carried out (0-based nLine and its text); what the last line
    /// waited for is no longer shown. The labels follow at most twenty times a second,
    /// however fast the lines come: the newest state is shown.
    void ShowLine(int nLine, const QString& strLine);
    /// The line is carried out in pass nPass (from 1) of nCount of the innermost >REPEAT
    /// around it; shown after the line until the next line.
    void ShowPass(unsigned int nPass, unsigned int nCount);
    /// The line is a >WAIT of length: its time left counts down from now.
    void ShowWait(std::chrono::milliseconds length);
    /// The line is a waiting receive of nExpected bytes (-1: of a packet, whose bytes are
    /// counted without a total), giving up after timeout from now (0: never).
    void ShowReceive(int nExpected, std::chrono::milliseconds timeout);
    /// The bytes the receive or >WAIT has taken so far; shown at the next tick.
    void SetReceived(int nReceived);
    /// Adds lines of the log ('\n' between them) to the details, which keep the newest.
    void AppendLog(const QString& strLines);

    QPushButton* GetCancelButton() const { return m_pCancel; }
    QPushButton* GetDetailsButton() const { return m_pDetailsButton; }
    /// The progress lines as shown, '\n' between them.
    QString GetProgressText() const;
    /// The lines the details show, '\n' between them.
    QString GetDetailsText() const;

signals:
    /// The user pressed Cancel or Esc.
    void CancelRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void ShowDetails(bool bShow);
    /// Shows the new state at the next pass of the event loop, or a twentieth of a second
    /// after it was last shown, whichever is later; the changes until then go with it.
    void Refresh();
    /// Puts the line (elided) and the times into their labels.
    void ShowState();
    /// Puts the elapsed time, the time left and the byte count into their labels.
    void UpdateTimes();
    static void SetLabelText(QLabel* pLabel, const QString& strText);

    QPushButton* m_pCancel;
    QPushButton* m_pDetailsButton;
    QLabel* m_pLine;
    QLabel* m_pReceived;
    QLabel* m_pTimeLeft;
    QLabel* m_pElapsed;
    QPlainTextEdit* m_pDetails;
    QTimer m_tick;              ///< shows the times and the byte count while the dialog lives
    QTimer m_refreshDue;        ///< single shot: runs while a new state waits to be shown
    QElapsedTimer m_shown;      ///< since the state was last shown
    QElapsedTimer m_run;        ///< since the dialog was made: the time the run has taken
    std::optional<qint64> m_deadlineMs;  ///< on m_run's clock: when the wait or time-out ends
    int m_nExpected = -1;       ///< the count of a counted receive, else -1
    QString m_strLineText;      ///< what ShowLine shows
    QString m_strLineShown;     ///< the line label's text before eliding: the line, with its pass
    int m_nReceived = -1;       ///< bytes taken by the running wait, -1 when none waits
};

} // namespace pakrun
