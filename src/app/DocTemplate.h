#pragma once
// The one document type of the program: makes a document with its child frame and view,
// names untitled documents Pakrun1, Pakrun2, ..., and takes a run's log: keeps it in the log
// folder at once, remembers the run for the Recent runs dialog, and opens its window (titled
// after the script and the run's start) from the event loop once the command in progress (the
// run's) has returned.

#include "dlg/RunRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace pakrun {

class CMainFrame;
class CPakrunDoc;

class CDocTemplate : public QObject {
    Q_OBJECT
public:
    CDocTemplate(CMainFrame* pMainFrame, const QString& strDocName);

    /// The document name, base of the untitled titles.
    const QString& GetDocName() const { return m_strDocName; }
    /// Opens the file *pPath, or a new untitled document when pPath is null, in a new child
    /// window that is shown and activated after the view's initial update. Null when the
    /// document could not be made or read (the document has told the user why).
    CPakrunDoc* OpenDocumentFile(const QString* pPath);
    /// A new untitled document holding the CP932 bytes baText (the template, a log).
    CPakrunDoc* OpenNewDocument(const QByteArray& baText);
    /// Takes the log baLog of the run that record tells of (its start is now when it has
    /// none): keeps it in the log folder now (while keeping is on), adds the run to the
    /// recent runs, and opens a new window with it from the event loop, after the command in
    /// progress. A log kept nowhere asks before its window closes unsaved.
    void HandOverText(const QByteArray& baLog, RunRecord record = {});
    /// "ack.txt 10:22:05": the title of the log window of a run.
    static QString LogWindowTitle(const RunRecord& record);
    /// Documents made so far without a file.
    int GetUntitledCount() const { return m_nUntitledCount; }

private:
    /// A document of the file *pPath, or a new one holding *pText, titled *pTitle when given
    /// (else with the next untitled number).
    CPakrunDoc* OpenDocument(const QString* pPath, const QByteArray* pText, const QString* pTitle = nullptr);
    /// Writes baLog to the log folder; its file, or an empty string when it is not kept (the
    /// main frame tells why).
    QString KeepLog(const QByteArray& baLog, const RunRecord& record);
    void OpenHandedOverText(const QByteArray& baLog, const RunRecord& record);
    /// Where Save starts for a run's log: "SCRIPT-YYYYMMDD-HHMMSS.log", in the log folder
    /// while logs are kept there.
    static QString ProposedLogName(const RunRecord& record);

    CMainFrame* m_pMainFrame;
    QString m_strDocName;
    int m_nUntitledCount = 0;
};

} // namespace pakrun
