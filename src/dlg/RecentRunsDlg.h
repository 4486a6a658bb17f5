#pragma once
// The Recent runs dialog: the runs that left a log, newest first, with their script, start,
// duration, end and log file; a search field narrows the list. Enter, a double click or
// Open gives the chosen run's log file. Show folder reveals the log folder: in the desktop's
// file manager where there is one, else in the program's own Open dialog, whose chosen file
// is given as the chosen log.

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
    CRecentRunsDlg(const QList<RunRecord>& records, const QString& strLogFolder, QWidget* pParent = nullptr);

    /// The log file of the run chosen with Open (after the dialog was accepted).
    QString GetChosenLog() const { return m_strChosenLog; }

    QLineEdit* GetSearchEdit() const { return m_pSearch; }
    QTreeWidget* GetList() const { return m_pList; }
    QPushButton* GetOpenButton() const { return m_pOpen; }
    QPushButton* GetShowFolderButton() const { return m_pShowFolder; }

    /// How a run ended, as the list says it.
    static QString EndText(ERunEnd eEnd);
    /// "1.2 s": a run's duration; empty when it is not known (nMsecs < 0).
    static QString DurationText(qint64 nMsecs);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void AddRecord(const RunRecord& record);
    /// Shows only the runs that hold strText in any column; keeps a shown run current.
    void OnSearchChanged(const QString& strText);
    void UpdateOpenButton();
    void OnOpen();
    void OnShowFolder();

    QLineEdit* m_pSearch;
    QTreeWidget* m_pList;
    QPushButton* m_pOpen;
    QPushButton* m_pShowFolder;
    QString m_strLogFolder;
    QString m_strChosenLog;
};

} // namespace pakrun
