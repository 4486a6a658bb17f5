#include "app/ChildFrame.h"

#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "shell/RunLock.h"

#include <QCloseEvent>

namespace pakrun {

CChildFrame::CChildFrame(CPakrunDoc* pDoc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDoc(pDoc), m_pView(new CPakrunView(pDoc, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_pView);
    // Child frames show the document title only.
    setWindowTitle(m_pDoc->GetTitle());
    connect(m_pDoc.get(), &CPakrunDoc::TitleChanged, this, &QWidget::setWindowTitle);
}

CChildFrame::~CChildFrame()
{
    // The view goes first: it still uses the document while it is destroyed.
    delete m_pView;
}

CChildFrame* CChildFrame::FromWidget(QWidget* pWidget)
{
    for (QWidget* p = pWidget; p; p = p->parentWidget()) {
        if (auto* pFrame = qobject_cast<CChildFrame*>(p))
            return pFrame;
    }
    return nullptr;
}

void CChildFrame::DestroyFrame()
{
    m_bForceClose = true;
    close();
}

bool CChildFrame::IsCloseLocked() const
{
    return CRunLock::IsRunning() || m_pView->IsRunning();
}

void CChildFrame::closeEvent(QCloseEvent* pEvent)
{
    if (!m_bForceClose && (IsCloseLocked() || !m_pDoc->SaveModified())) {
        pEvent->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(pEvent);
}

} // namespace pakrun
