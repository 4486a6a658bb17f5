#pragma once
// The window of one document inside the main frame: holds the document's view and owns the
// document. It refuses to close while a run goes on.

#include "shell/CommandTarget.h"

#include <QMdiSubWindow>

#include <memory>

namespace pakrun {

class CLogViewer;
class CPakrunDoc;
class CPakrunView;

class CChildFrame : public QMdiSubWindow, public CCommandTarget {
    Q_OBJECT
public:
    /// Takes ownership of pDoc and makes its view.
    explicit CChildFrame(CPakrunDoc* pDoc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CPakrunDoc* GetDocument() const { return m_pDoc.get(); }
    CPakrunView* GetActiveView() const { return m_pView; }
    /// The viewer of a long log, which the frame shows in place of the (empty) view; else
    /// nullptr.
    CLogViewer* GetLogViewer() const { return m_pLogViewer; }
    /// The child frame that holds pWidget (a view or anything inside it), or nullptr.
    static CChildFrame* FromWidget(QWidget* pWidget);

    /// Closes the frame with no save prompt and no refusal (the documents have been saved or
    /// given up by the caller).
    void DestroyFrame();
    /// True while closing must be refused: a run goes on in the program or in this view.
    bool IsCloseLocked() const;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void UpdateTitle();
    void ShowLargeLog();

    std::unique_ptr<CPakrunDoc> m_pDoc;
    CPakrunView* m_pView;
    CLogViewer* m_pLogViewer = nullptr;
    bool m_bForceClose = false;
};

} // namespace pakrun
