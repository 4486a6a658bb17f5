#pragma once
// The Recent runs dialog: the runs that left a log, newest first, with their script, start,
// duration, end and log file; a search field narrows the list. Enter, a double click or
// Open gives the chosen run's log file.

#include "dlg/RunRecord.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pakrun {

class CRecentRunsDlg : public QDialog {
    Q_OBJECT
public:
    CRecentRunsDlg(const QList<RunRecord>& records, QWidget* pParent = nullptr);

    /// The log file of the run chosen with Open (after the dialog was accepted).
    QString GetChosenLog() const { return m_strChosenLog; }

    QLineEdit* GetSearchEdit() const { return m_pSearch; }
    QTreeWidget* GetList() const { return m_pList; }
    QPushButton* GetOpenButton() const { return m_pOpen; }

    /// How a run ended, as the list says it.
    static QString EndText(ERunEnd eEnd);
    /// "1.2 s": a run's duration.
    static QString DurationText(qint64 nMsecs);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void AddRecord(const RunRecord& record);
    /// Shows only the runs that hold strText in any column; keeps a shown run current.
    void OnSearchChanged(const QString& strText);
    void UpdateOpenButton();
    void OnOpen();

    QLineEdit* m_pSearch;
    QTreeWidget* m_pList;
    QPushButton* m_pOpen;
    QString m_strChosenLog;
};

} // namespace pakrun
