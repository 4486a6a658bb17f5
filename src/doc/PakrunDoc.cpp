#include "doc/PakrunDoc.h"

#include "app/CommandIds.h"
#include "doc/PakrunView.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>

namespace pakrun {

CPakrunDoc::CPakrunDoc(QObject* parent) : QObject(parent), m_pText(new QTextDocument(this))
{
    m_pText->setDocumentLayout(new QPlainTextDocumentLayout(m_pText));
    connect(m_pText, &QTextDocument::modificationChanged, this, &CPakrunDoc::ModifiedChanged);
}

CPakrunDoc::~CPakrunDoc() = default;

bool CPakrunDoc::OnNewDocument()
{
    m_pText->clear();
    m_pText->setModified(false);
    return true;
}

bool CPakrunDoc::OnOpenDocument(const QString& strPath)
{
    (void)strPath;
    return false;
}

bool CPakrunDoc::OnSaveDocument(const QString& strPath)
{
    (void)strPath;
    return false;
}

void CPakrunDoc::SetTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    emit TitleChanged(m_strTitle);
}

void CPakrunDoc::SetPathName(const QString& strPath)
{
    m_strPathName = strPath;
}

bool CPakrunDoc::IsModified() const
{
    return m_pText->isModified();
}

void CPakrunDoc::SetModifiedFlag(bool bModified)
{
    m_pText->setModified(bModified);
}

bool CPakrunDoc::SaveModified()
{
    return true;
}

void CPakrunDoc::AttachView(CPakrunView* pView)
{
    m_pView = pView;
}

void CPakrunDoc::DetachView(CPakrunView* pView)
{
    if (m_pView == pView)
        m_pView = nullptr;
}

bool CPakrunDoc::OnCommand(int nID)
{
    switch (nID) {
    case ID_FILE_SAVE: DoFileSave(); return true;
    case ID_FILE_SAVE_AS: DoSaveAs(); return true;
    case ID_FILE_CLOSE: OnFileClose(); return true;
    default: return false;
    }
}

bool CPakrunDoc::HasCommandHandler(int nID) const
{
    return nID == ID_FILE_SAVE || nID == ID_FILE_SAVE_AS || nID == ID_FILE_CLOSE;
}

bool CPakrunDoc::DoFileSave()
{
    return false;
}

bool CPakrunDoc::DoSaveAs()
{
    return false;
}

void CPakrunDoc::OnFileClose()
{
}

} // namespace pakrun
