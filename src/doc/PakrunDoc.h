#pragma once
// A document of the program: a script, a result log or any plain text. The text itself lives
// in a QTextDocument that the document's one view shows; the file is CP932 text.

#include "app/CommandTarget.h"

#include <QObject>
#include <QString>

class QTextDocument;

namespace pakrun {

class CPakrunView;

class CPakrunDoc : public QObject, public ICommandTarget {
    Q_OBJECT
public:
    explicit CPakrunDoc(QObject* parent = nullptr);
    ~CPakrunDoc() override;

    /// Starts an empty untitled document.
    bool OnNewDocument();
    /// Loads the file at strPath as CP932 text; false (after a box) when it is not loaded.
    bool OnOpenDocument(const QString& strPath);
    /// Writes the text to strPath as CP932, atomically; false (after a box) on failure.
    bool OnSaveDocument(const QString& strPath);

    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& strPath);

    bool IsModified() const;
    void SetModifiedFlag(bool bModified = true);
    /// The save prompt before the document closes; true when it may close.
    bool SaveModified();

    /// The text store that the view shows.
    QTextDocument* GetTextDocument() const { return m_pText; }
    CPakrunView* GetView() const { return m_pView; }
    void AttachView(CPakrunView* pView);
    void DetachView(CPakrunView* pView);

    bool OnCommand(int nID) override;
    bool HasCommandHandler(int nID) const override;

signals:
    void TitleChanged(const QString& strTitle);
    void ModifiedChanged(bool bModified);

private:
    bool DoFileSave();
    bool DoSaveAs();
    void OnFileClose();

    QTextDocument* m_pText;
    CPakrunView* m_pView = nullptr;
    QString m_strTitle;
    QString m_strPathName;
};

} // namespace pakrun
