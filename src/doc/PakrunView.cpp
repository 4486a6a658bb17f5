#include "doc/PakrunView.h"

#include "app/CommandIds.h"
#include "doc/PakrunDoc.h"

namespace pakrun {

CPakrunView::CPakrunView(CPakrunDoc* pDoc, QWidget* parent) : QPlainTextEdit(parent), m_pDoc(pDoc)
{
    setDocument(pDoc->GetTextDocument());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    pDoc->AttachView(this);
}

CPakrunView::~CPakrunView()
{
    m_pDoc->DetachView(this);
}

void CPakrunView::OnInitialUpdate()
{
}

int CPakrunView::GetLineCount() const
{
    return document()->blockCount();
}

std::string CPakrunView::GetLine(int nLine) const
{
    (void)nLine;
    return std::string();
}

void CPakrunView::SelectLine(int nLine)
{
    (void)nLine;
}

void CPakrunView::ShowAlert(const std::string& strText, EAlertIcon icon)
{
    (void)strText;
    (void)icon;
}

bool CPakrunView::OnCommand(int nID)
{
    switch (nID) {
    case ID_COMM_START: OnCommStart(); return true;
    case ID_COMM_CANCEL: OnCommCancel(); return true;
    case ID_CLOSE_NOSAVE: OnCloseNoSave(); return true;
    default: return false;
    }
}

bool CPakrunView::HasCommandHandler(int nID) const
{
    return nID == ID_COMM_START || nID == ID_COMM_CANCEL || nID == ID_CLOSE_NOSAVE;
}

bool CPakrunView::OnUpdateCommand(CCmdUI& cmdUI)
{
    if (cmdUI.m_nID != ID_CLOSE_NOSAVE)
        return false;
    OnUpdateCloseNoSave(cmdUI);
    return true;
}

void CPakrunView::OnCommStart()
{
}

void CPakrunView::OnCommCancel()
{
}

void CPakrunView::OnCloseNoSave()
{
}

void CPakrunView::OnUpdateCloseNoSave(CCmdUI& cmdUI)
{
    cmdUI.Enable(false);
}

} // namespace pakrun
