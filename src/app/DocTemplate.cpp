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

void CDocTemplate::HandOverText(const QByteArray& baLog, const QString& strScriptName)
{
    // Kept before its window opens, so that nothing the window meets can lose it.
    const QString strKeptPath = KeepLog(baLog, strScriptName);
    m_pMainFrame->CallAfterCommand(this, [this, baLog, strKeptPath] { OpenHandedOverText(baLog, strKeptPath); });
}

QString CDocTemplate::KeepLog(const QByteArray& baLog, const QString& strScriptName)
{
    const CPakrunApp* pApp = CPakrunApp::GetApp();
    if (!pApp->IsKeepingLogs())
        return QString();
    QString strError;
    const QString strPath = pApp->GetLogFolder().Keep(strScriptName, baLog, QDateTime::currentDateTime(), strError);
    m_pMainFrame->ShowLogKeepFailure(strError);
    return strPath;
}

void CDocTemplate::OpenHandedOverText(const QByteArray& baLog, const QString& strKeptPath)
{
    if (CPakrunDoc* pDoc = OpenNewDocument(LogWindowText(baLog, kLogWindowLimit, strKeptPath))) {
        pDoc->SetUnkeptLog(strKeptPath.isEmpty());
        return;
    }
    QMessageBox::warning(m_pMainFrame, QString::fromLatin1(kAppName),
                         tr("新しいウィンドウを開けませんでした。"));
}

CPakrunDoc* CDocTemplate::OpenDocument(const QString* pPath, const QByteArray* pText)
{
    auto* pDoc = new CPakrunDoc;
    auto* pFrame = new CChildFrame(pDoc);
    if (!pPath) {
        pDoc->SetTitle(m_strDocName + QString::number(m_nUntitledCount + 1));
        if (!pDoc->OnNewDocument()) {
            delete pFrame;
            return nullptr;
        }
        ++m_nUntitledCount;
        if (pText)
            pDoc->SetHandedOverText(*pText);
    } else {
        if (!pDoc->OnOpenDocument(*pPath)) {
            delete pFrame;
            return nullptr;
        }
        const QFileInfo info(*pPath);
        if (pDoc->GetPathName().isEmpty())
            pDoc->SetPathName(info.absoluteFilePath());
        if (pDoc->GetTitle().isEmpty())
            pDoc->SetTitle(info.fileName());
    }
    // A document saved under a new name joins the recent files, as an opened one does.
    QObject::connect(pDoc, &CPakrunDoc::PathNameChanged, CPakrunApp::GetApp(), &CPakrunApp::AddToRecentFileList);
    CPakrunView* pView = pFrame->GetActiveView();
    // The view goes before its document, so the document is there whenever a log comes.
    connect(pView, &CPakrunView::RunLogReady, this, [this, pDoc](const QByteArray& baLog) {
        HandOverText(baLog, CLogFolder::ScriptName(pDoc->GetPathName(), pDoc->GetTitle()));
    });
    connect(pView, &CPakrunView::DeviceServed, m_pMainFrame, &CMainFrame::ShowServedDevice);
    connect(pView, &CPakrunView::RunStarting, m_pMainFrame, &CMainFrame::FollowRun);
    CMainFrame* pMainFrame = m_pMainFrame;
    pView->SetCommPortSource([pMainFrame] { return pMainFrame->m_nCommPort; });
    // A text set after the view was made leaves its caret at the end: a window opens at its
    // first line.
    pView->moveCursor(QTextCursor::Start);
    m_pMainFrame->InitialUpdateFrame(pFrame);
    return pDoc;
}

} // namespace pakrun
