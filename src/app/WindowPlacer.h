#pragma once
// Where the document windows of the main frame go and how large they are. A new window
// covers three quarters of the MDI area, cascaded below the ones before it; Cascade keeps
// that size where the windows fit. No window is made smaller than a readable page of its
// editor (60 columns, 15 lines, with some room to spare).

#include <QList>
#include <QObject>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace pakrun {

class CWindowPlacer : public QObject {
    Q_OBJECT
public:
    /// Places the windows of pArea. Owned by pParent, not by the area: it must go before the
    /// area does, as it filters the events of the area's viewport.
    CWindowPlacer(QMdiArea* pArea, QObject* pParent);

    /// Sizes and places pWindow, the area's nIndex-th window (from 0), before it is shown.
    void PlaceNew(QMdiSubWindow* pWindow, int nIndex);
    /// Cascades the windows, each a title lower and to the right of the one before and the
    /// active one on top, then gives each the largest readable size that keeps the last one
    /// inside the area. Where the area has no room for another step, a new column begins to
    /// the right, so that every title stays in view.
    void Cascade();
    /// One window above the other, each as wide as the area; when they would be too low to
    /// read (fewer than a few lines each), in as many columns as need be.
    void TileHorizontally();

protected:
    /// A window that still has the size it was given follows the area when the area is
    /// resized: a file named at the start opens before the main window has its full size.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    /// Three quarters of the area, within room, but no smaller than a readable page.
    QSize FitSize(const QMdiSubWindow* pWindow, const QSize& sizeRoom) const;
    static QSize ReadableSize(const QMdiSubWindow* pWindow);
    /// The height of a tiled window that shows a few lines of text.
    static int TileMinimumHeight(const QMdiSubWindow* pWindow);
    static void SetSize(QMdiSubWindow* pWindow, const QSize& size);
    /// The windows that are shown and not minimized, the active one last.
    QList<QMdiSubWindow*> ArrangedWindows() const;
    void FollowArea();

    QMdiArea* m_pArea;
    QWidget* m_pViewport;  ///< the area's viewport, whose resizes are followed
};

} // namespace pakrun
