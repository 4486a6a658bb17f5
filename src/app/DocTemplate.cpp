/*
 * Creates each document together with its child frame and view, and wires the view's run signals
 * to this template and to the main frame. A run's log takes this path: HandOverText gives it a
 * start time, writes it to the log folder when logging is on and records the run in the history.
 * It then defers OpenHandedOverText through the main frame's after-command queue. That call opens
 * an untitled log window titled after the script and its start time. Untitled numbering advances
 * only for documents that were opened without a given title.
 */
#include "app/DocTemplate.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "doc/LogFolder.h"
#include "doc/LogWindowText.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "session/RunSession.h"
#include "serial/AppSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextCursor>

namespace pakrun {

CDocTemplate::CDocTemplate(CMainFrame* pMainFrame, const QString& strDocName)
    : m_pMainFrame(pMainFrame), m_strDocName(strDocName)
{
}

CPakrunDoc* CDocTemplate::OpenDocumentFile(const QString* pPath)
{
    return OpenDocument(pPath, nullptr);
}

CPakrunDoc* CDocTemplate::OpenNewDocument(const QByteArray& baText)
{
    return OpenDocument(nullptr, &baText);
}

void CDocTemplate::HandOverText(const QByteArray& baLog, RunRecord record)
{
    // A record without a valid start is stamped with the current time, so the kept file name, the
    // history entry and the window title share one time.
    if (!record.start.isValid())
        record.start = QDateTime::currentDateTime();
    // Kept before its window opens, so that nothing the window meets can lose it.
    record.strLogPath = KeepLog(baLog, record);
    // The run is recorded with strLogPath already set; the path is empty when the log was not
    // kept.
    CPakrunApp::GetApp()->GetRunHistory().Add(record);
    // The log and the record are captured by value, so the deferred call keeps its own copies
    // after the run's buffers are gone. Passing this as the context means the queued call is
    // dropped if the template is destroyed first.
    m_pMainFrame->CallAfterCommand(this, [this, baLog, record] { OpenHandedOverText(baLog, record); });
}

QString CDocTemplate::LogWindowTitle(const RunRecord& record)
{
    // With no script name, the program name takes its place. For example, a start of 09:05:03
    // gives kAppName followed by " 09:05:03".
    const QString strScript = record.strScript.isEmpty() ? QString::fromLatin1(kAppName) : record.strScript;
    return strScript + QLatin1Char(' ') + record.start.toString(QStringLiteral("HH:mm:ss"));
}

QString CDocTemplate::ProposedLogName(const RunRecord& record)
{
    const CPakrunApp* pApp = CPakrunApp::GetApp();
    const QString strName =
        CLogFolder::BaseName(CLogFolder::ScriptName(record.strScriptPath, record.strScript), record.start) + QStringLiteral(".log");
    // While logs are kept, the proposal is a full path inside the log folder; otherwise it is only
    // the file name, and the save dialog chooses the folder.
    return pApp->IsKeepingLogs() ? QDir(pApp->GetLogFolder().GetPath()).filePath(strName) : strName;
}

QString CDocTemplate::KeepLog(const QByteArray& baLog, const RunRecord& record)
{
    const CPakrunApp* pApp = CPakrunApp::GetApp();
    // With keeping off, nothing is written and the message pane is left alone.
    if (!pApp->IsKeepingLogs())
        return QString();
    QString strError;
    const QString strPath = pApp->GetLogFolder().Keep(CLogFolder::ScriptName(record.strScriptPath, record.strScript), baLog,
                                                      record.start, strError);
    // This is called on success too. An empty strError then clears a failure message left by an
    // earlier run.
    m_pMainFrame->ShowLogKeepFailure(strError);
    return strPath;
}

void CDocTemplate::OpenHandedOverText(const QByteArray& baLog, const RunRecord& record)
{
    const QString strTitle = LogWindowTitle(record);
    const QByteArray baText = LogWindowText(baLog, kLogWindowLimit, record.strLogPath);
    if (CPakrunDoc* pDoc = OpenDocument(nullptr, &baText, &strTitle)) {
        // A log with no kept file is flagged, so its window asks before it closes unsaved.
        pDoc->SetUnkeptLog(record.strLogPath.isEmpty());
        pDoc->SetProposedSaveName(ProposedLogName(record));
        return;
    }
    // Reached only when the document or its frame could not be made.
    QMessageBox::warning(m_pMainFrame, QString::fromLatin1(kAppName),
                         tr("新しいウィンドウを開けませんでした。"));
}

CPakrunDoc* CDocTemplate::OpenDocument(const QString* pPath, const QByteArray* pText, const QString* pTitle)
{
    // The frame takes ownership of the document at once. Deleting the frame on a failed new or
    // open deletes the document with it.
    auto* pDoc = new CPakrunDoc;
    auto* pFrame = new CChildFrame(pDoc);
    if (!pPath) {
        // A given title wins. Otherwise the name is the document name plus the next number: with
        // m_nUntitledCount at 0, the title is m_strDocName followed by "1". The counter rises only
        // after OnNewDocument succeeds, and never for titled log windows.
        pDoc->SetTitle(pTitle ? *pTitle : m_strDocName + QString::number(m_nUntitledCount + 1));
        if (!pDoc->OnNewDocument()) {
            delete pFrame;
            return nullptr;
        }
        if (!pTitle)
            ++m_nUntitledCount;
        if (pText)
            pDoc->SetHandedOverText(*pText);
    } else {
        if (!pDoc->OnOpenDocument(*pPath)) {
            delete pFrame;
            return nullptr;
        }
        const QFileInfo info(*pPath);
        // The path and the title are filled from the file only when opening the document left them
        // empty.
        if (pDoc->GetPathName().isEmpty())
            pDoc->SetPathName(info.absoluteFilePath());
        if (pDoc->GetTitle().isEmpty())
            pDoc->SetTitle(info.fileName());
    }
    // A document saved under a new name joins the recent files, as an opened one does.
    QObject::connect(pDoc, &CPakrunDoc::PathNameChanged, CPakrunApp::GetApp(), &CPakrunApp::AddToRecentFileList);
    CPakrunView* pView = pFrame->GetActiveView();
    // The view goes before its document, so the document is there whenever a log comes.
    connect(pView, &CPakrunView::RunLogReady, this, &CDocTemplate::HandOverText);
    connect(pView, &CPakrunView::DeviceServed, m_pMainFrame, &CMainFrame::ShowServedDevice);
    connect(pView, &CPakrunView::RunStarting, m_pMainFrame, &CMainFrame::FollowRun);
    CMainFrame* pMainFrame = m_pMainFrame;
    // The lambda captures the main frame pointer, not the template, and reads m_nCommPort at each
    // call. A later port change therefore reaches views that are already open.
    pView->SetCommPortSource([pMainFrame] { return pMainFrame->m_nCommPort; });
    // A text set after the view was made leaves its caret at the end: a window opens at its
    // first line.
    pView->moveCursor(QTextCursor::Start);
    // The main frame adds, places, shows and activates the frame; only then is the document
    // returned.
    m_pMainFrame->InitialUpdateFrame(pFrame);
    return pDoc;
}

} // namespace pakrun
