/*
 * Sizes and places the MDI document windows of the area and keeps the untouched ones fitted as the
 * area changes. PlaceNew and FollowArea size a window with FitSize, which takes three quarters of
 * the viewport but never less than ReadableSize, and then record that size in the kPlacedSize
 * property through SetSize. The event filter calls FollowArea on each viewport resize, which
 * refits only the windows whose size still matches that record. Cascade and TileHorizontally clear
 * the record, so the windows they arrange stay where they were put.
 */
#include "app/WindowPlacer.h"

#include "doc/PakrunView.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace pakrun {

namespace {

// Room for 60 columns and 15 lines, with a little to spare.
constexpr int kReadableColumns = 64;
constexpr int kReadableLines = 16;
/// How much of each title stays in view left of the next column of a cascade.
constexpr int kTitleRoom = 120;
/// How far right each step of a crowded cascade goes.
constexpr int kNarrowStep = 8;
/// The fewest lines of text a tiled window shows.
constexpr int kTileLines = 4;
/// The property that holds the size a window was given, while the user has not changed it.
constexpr const char* kPlacedSize = "pakrunPlacedSize";

} // namespace

CWindowPlacer::CWindowPlacer(QMdiArea* pArea, QObject* pParent)
    : QObject(pParent), m_pArea(pArea), m_pViewport(pArea->viewport())
{
    // Only the viewport is watched, and only its Resize events are acted on.
    m_pViewport->installEventFilter(this);
}

void CWindowPlacer::PlaceNew(QMdiSubWindow* pWindow, int nIndex)
{
    const int nStep = pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    // The offset wraps after eight windows. With a 20 px title the step is 24, so window 9 starts
    // at (24, 24), like window 1.
    const int nOffset = (nIndex % 8) * nStep;
    SetSize(pWindow, FitSize(pWindow, m_pArea->viewport()->size()));
    pWindow->move(nOffset, nOffset);
}

QList<QMdiSubWindow*> CWindowPlacer::ArrangedWindows() const
{
    QList<QMdiSubWindow*> windows;
    QMdiSubWindow* pActive = m_pArea->activeSubWindow();
    for (QMdiSubWindow* pWindow : m_pArea->subWindowList()) {
        if (pWindow->isVisible() && !pWindow->isMinimized() && pWindow != pActive)
            windows.append(pWindow);
    }
    // The active window goes last so the loops raise it last and it ends on top.
    if (pActive && pActive->isVisible() && !pActive->isMinimized())
        windows.append(pActive);
    return windows;
}

void CWindowPlacer::Cascade()
{
    const QList<QMdiSubWindow*> windows = ArrangedWindows();
    if (windows.isEmpty())
        return;
    const QSize sizeArea = m_pArea->viewport()->size();
    const int nTitle = windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int nStepY = nTitle + 4;
    const auto nCount = static_cast<int>(windows.size());
    // As many steps down as keep a title inside the area. When they leave room for a
    // readable page below the last title, each step goes as far right as down; else the
    // steps go only a little right and the windows that remain start a column to the right
    // of where the titles of the one before begin.
    const int nRowsInArea = std::max(1, (sizeArea.height() - nTitle) / nStepY + 1);
    // For example, 10 windows with a 24 px step and a 400 px readable page need 9*24+400 = 616 px,
    // which does not fit a 600 px area. The cascade is then not roomy, steps right by 8 and shifts
    // columns by the slope of one column plus kTitleRoom.
    const bool bRoomy = (nCount - 1) * nStepY + ReadableSize(windows.first()).height() <= sizeArea.height();
    const int nPerColumn = bRoomy ? nCount : std::min(nCount, nRowsInArea);
    const int nStepX = bRoomy ? nStepY : kNarrowStep;
    const int nColumnShift = (nPerColumn - 1) * nStepX + kTitleRoom;
    QPoint ptLast;
    for (int i = 0; i < nCount; ++i) {
        QMdiSubWindow* pWindow = windows[i];
        pWindow->showNormal();
        const int nRow = i % nPerColumn;
        // x is clamped so that at least half of kTitleRoom of a title stays inside the area's
        // width.
        const QPoint pt(std::min((i / nPerColumn) * nColumnShift + nRow * nStepX, sizeArea.width() - kTitleRoom / 2),
                        nRow * nStepY);
        pWindow->move(pt);
        pWindow->raise();
        ptLast = QPoint(std::max(ptLast.x(), pt.x()), std::max(ptLast.y(), pt.y()));
    }
    // This is the room right of and below the farthest corner used. FitSize may still exceed it to
    // keep a readable page.
    const QSize sizeRoom = sizeArea - QSize(ptLast.x(), ptLast.y());
    for (QMdiSubWindow* pWindow : windows) {
        pWindow->resize(FitSize(pWindow, sizeRoom));
        // Clearing the record stops FollowArea from refitting a cascaded window.
        pWindow->setProperty(kPlacedSize, QVariant());
    }
}

void CWindowPlacer::TileHorizontally()
{
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* pWindow : windows) {
        if (pWindow->isVisible() && !pWindow->isMinimized())
            shown.append(pWindow);
    }
    if (shown.isEmpty())
        return;
    const QSize sizeArea = m_pArea->viewport()->size();
    const auto nCount = static_cast<int>(shown.size());
    const int nRowsThatFit = std::max(1, sizeArea.height() / TileMinimumHeight(shown.first()));
    // For example, 5 windows in a 900x600 area with a 150 px minimum give 4 rows that fit, so 2
    // columns and 3 rows of 450x200 each.
    const int nColumns = (nCount + nRowsThatFit - 1) / nRowsThatFit;
    const int nRows = (nCount + nColumns - 1) / nColumns;
    const int nWidth = sizeArea.width() / nColumns;
    const int nHeight = sizeArea.height() / nRows;
    for (int i = 0; i < nCount; ++i) {
        shown[i]->showNormal();
        // Windows fill each column from the top before the next column starts.
        shown[i]->setGeometry((i / nRows) * nWidth, (i % nRows) * nHeight, nWidth, nHeight);
        shown[i]->setProperty(kPlacedSize, QVariant());
    }
}

int CWindowPlacer::TileMinimumHeight(const QMdiSubWindow* pWindow)
{
    const QStyle* pStyle = pWindow->style();
    const int nFrame = pStyle->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, pWindow);
    const int nTitle = pStyle->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, pWindow);
    // This fallback text height is used when the window does not hold a CPakrunView.
    int nText = 4 * 16;
    if (const auto* pView = qobject_cast<const CPakrunView*>(pWindow->widget())) {
        const int nScrollBar = pStyle->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pView);
        nText = kTileLines * QFontMetrics(pView->font()).lineSpacing() + 2 * pView->frameWidth() + nScrollBar;
    }
    return nTitle + nFrame + nText;
}

bool CWindowPlacer::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Resize && pWatched == m_pViewport)
        FollowArea();
    return QObject::eventFilter(pWatched, pEvent);
}

void CWindowPlacer::FollowArea()
{
    const QSize sizeArea = m_pArea->viewport()->size();
    for (QMdiSubWindow* pWindow : m_pArea->subWindowList()) {
        const QVariant placed = pWindow->property(kPlacedSize);
        // Windows without a record, or that are maximized or minimized, are left alone.
        if (!placed.isValid() || pWindow->isMaximized() || pWindow->isMinimized())
            continue;
        // A size still equal to the recorded one means the user has not resized the window, so it
        // is refitted to the new area.
        if (placed.toSize() == pWindow->size())
            SetSize(pWindow, FitSize(pWindow, sizeArea));
        else
            pWindow->setProperty(kPlacedSize, QVariant());  // the user has sized it
    }
}

QSize CWindowPlacer::FitSize(const QMdiSubWindow* pWindow, const QSize& sizeRoom) const
{
    const QSize sizeArea = m_pArea->viewport()->size();
    const QSize sizeWanted(std::min(sizeArea.width() * 3 / 4, sizeRoom.width()),
                           std::min(sizeArea.height() * 3 / 4, sizeRoom.height()));
    // Because of expandedTo, the result can be larger than sizeRoom or the area when the page
    // needs more.
    return sizeWanted.expandedTo(ReadableSize(pWindow));
}

QSize CWindowPlacer::ReadableSize(const QMdiSubWindow* pWindow)
{
    const QStyle* pStyle = pWindow->style();
    const int nFrame = pStyle->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, pWindow);
    const int nTitle = pStyle->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, pWindow);
    // This fallback text size is used when the window does not hold a CPakrunView.
    QSize sizeText(200, 150);
    QSize sizeChrome(2 * nFrame, nTitle + nFrame);
    if (const auto* pView = qobject_cast<const CPakrunView*>(pWindow->widget())) {
        const QFontMetrics metrics(pView->font());
        sizeText = QSize(kReadableColumns * metrics.averageCharWidth(), kReadableLines * metrics.lineSpacing());
        const int nScrollBar = pStyle->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pView);
        // The width also takes the line number column and the vertical scroll bar, and the height
        // the horizontal one, each with the view's frame on both sides.
        sizeChrome += QSize(pView->LineNumberWidth() + 2 * pView->frameWidth() + nScrollBar,
                            2 * pView->frameWidth() + nScrollBar);
    }
    return sizeText + sizeChrome;
}

void CWindowPlacer::SetSize(QMdiSubWindow* pWindow, const QSize& size)
{
    pWindow->resize(size);
    // The recorded size is what FollowArea compares against to tell whether the user has resized
    // the window.
    pWindow->setProperty(kPlacedSize, size);
}

} // namespace pakrun
