#pragma once
// The traffic pane: a dock of the main frame that shows the bytes of the running script as
// they are sent and received, one dump line of sixteen bytes per row as the log shows them,
// each with its time (milliseconds) and direction, coloured by direction. It follows the run
// session's TrafficSeen batches, so a run never waits for it. Bounded: it keeps the newest
// kMaxLines rows, shows at most kRowsPerBatch rows of one batch, and notes what it left out.
// Only while it is shown does the run capture its bytes for it; the batches on their way when
// it was hidden are kept (the newest bytes only) and shown when it is shown again.
// Text and hex can be searched (the find field) and copied (select, Ctrl+C or the menu).

#include "session/TrafficQueue.h"

#include <QDockWidget>
#include <QPointer>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pakrun {

class CRunSession;

/// Where the shown state of the pane is kept in the settings.
inline constexpr const char* kTrafficPaneKey = "Settings/TrafficPane";

class CTrafficPane : public QDockWidget {
    Q_OBJECT
public:
    /// The most rows kept; older ones are dropped.
    static constexpr int kMaxLines = 5000;
    /// The most rows one batch adds (a batch comes every tenth of a second: more than anyone
    /// reads); its older bytes are left out, and the log has them all.
    static constexpr int kRowsPerBatch = 100;

    explicit CTrafficPane(QWidget* pParent);

    /// Follows the traffic of pRun, which has not started yet, while the pane is shown.
    void Follow(CRunSession* pRun);
    /// Looks for strWhat from the selection on, once round the rows: the text as typed, or
    /// hex bytes ("02 4a", "024A") in the hex column. Selects it and returns true if found.
    bool Find(const QString& strWhat);
    /// Adds the rows of batch (or keeps its bytes while the pane is hidden).
    void AddTraffic(const TrafficBatch& batch);
    /// Removes every row.
    void Clear();

    QPlainTextEdit* GetText() const { return m_pText; }
    /// The note of what was left out or not found; empty when there is none.
    QString GetNote() const;

    /// Whether the pane is shown at start, as kept in the settings (hidden when never set).
    static bool LoadShown();
    static void SaveShown(bool bShown);

signals:
    /// The user closed the pane with its own close button.
    void ClosedByUser();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void ShowBatch(const TrafficBatch& batch);
    /// Appends the dump rows of chunk (its first nSkip bytes left out) to strDump (CP932).
    void DumpChunk(const TrafficChunk& chunk, int nSkip, qint64 nOffsetMs, std::string& strDump);
    /// Appends lines of text, '\n' between them, after the last row.
    void AppendRows(const QString& strRows);
    void OnFindEntered();
    void ShowCutNote();

    QPlainTextEdit* m_pText;
    QLineEdit* m_pFind;
    QLabel* m_pNote;
    std::string m_strSentMark;      ///< the direction marks of the rows, CP932
    std::string m_strReceivedMark;
    QPointer<CRunSession> m_pRun;  ///< the run followed, while it lasts
    CTrafficQueue m_hidden;        ///< bytes that came while the pane was hidden
    std::int64_t m_nRowsAdded = 0;  ///< since the last Clear, to tell when old rows went
};

} // namespace pakrun
