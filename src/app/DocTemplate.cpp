#include "app/DocTemplate.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "doc/PakrunDoc.h"

#include <QFileInfo>

namespace pakrun {

CDocTemplate::CDocTemplate(CMainFrame* pMainFrame, const QString& strDocName)
    : m_pMainFrame(pMainFrame), m_strDocName(strDocName)
{
}

CPakrunDoc* CDocTemplate::OpenDocumentFile(const QString* pPath)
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
    m_pMainFrame->InitialUpdateFrame(pFrame);
    return pDoc;
}

} // namespace pakrun
