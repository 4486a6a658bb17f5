#include "app/ChildFrame.h"

#include "doc/LogViewer.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "shell/RunLock.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

namespace pakrun {

CChildFrame::CChildFrame(CPakrunDoc* pDoc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDoc(pDoc), m_pView(new CPakrunView(pDoc, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_pView);
    // The frame's commands own the MDI keys (Ctrl+F4 closes as File>Close does, asking to
    // save): the system menu's own shortcut for them would make the key ambiguous.
    if (QMenu* pSystemMenu = systemMenu()) {
        for (QAction* pAction : pSystemMenu->actions())
            pAction->setShortcuts({});
    }
    // Child frames show the document title only, with "*" while it is modified.
    UpdateTitle();
    connect(m_pDoc.get(), &CPakrunDoc::TitleChanged, this, &CChildFrame::UpdateTitle);
    connect(m_pDoc.get(), &CPakrunDoc::ModifiedChanged, this, &CChildFrame::UpdateTitle);
    connect(m_pDoc.get(), &CPakrunDoc::LargeLogLoaded, this, &CChildFrame::ShowLargeLog);
}

void CChildFrame::ShowLargeLog()
{
    m_pLogViewer = new CLogViewer(*m_pDoc->GetLargeLog(), this);
    setWidget(m_pLogViewer);
    // The view stays, empty and hidden, for what asks for the frame's view; focus given to
    // it goes to the viewer, and the viewer's changes reach the status bar as the view's.
    m_pView->setParent(this);
    m_pView->hide();
    m_pView->setFocusProxy(m_pLogViewer);
    connect(m_pLogViewer, &CLogViewer::StatesChanged, m_pView, &CPakrunView::StatesChanged);
}

void CChildFrame::UpdateTitle()
{
    const QString strTitle = m_pDoc->GetTitle() + (m_pDoc->IsModified() ? QStringLiteral(" *") : QString());
    if (windowTitle() != strTitle)
        setWindowTitle(strTitle);
}

CChildFrame::~CChildFrame()
{
    // The views go first: they still use the document while they are destroyed.
    delete m_pLogViewer;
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
