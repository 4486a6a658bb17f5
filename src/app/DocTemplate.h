#pragma once
// The one document type of the program: makes a document with its child frame and view,
// and names untitled documents Pakrun1, Pakrun2, ...

#include <QString>

namespace pakrun {

class CMainFrame;
class CPakrunDoc;

class CDocTemplate {
public:
    CDocTemplate(CMainFrame* pMainFrame, const QString& strDocName);

    /// The document name, base of the untitled titles.
    const QString& GetDocName() const { return m_strDocName; }
    /// Opens the file *pPath, or a new untitled document when pPath is null, in a new child
    /// window that is shown and activated after the view's initial update. Null when the
    /// document could not be made or read (the document has told the user why).
    CPakrunDoc* OpenDocumentFile(const QString* pPath);
    /// Documents made so far without a file.
    int GetUntitledCount() const { return m_nUntitledCount; }

private:
    CMainFrame* m_pMainFrame;
    QString m_strDocName;
    int m_nUntitledCount = 0;
};

} // namespace pakrun
