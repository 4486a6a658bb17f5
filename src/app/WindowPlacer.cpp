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
/// The property that holds the size a window was given, while the user has not changed it.
constexpr const char* kPlacedSize = "pakrunPlacedSize";

} // namespace

CWindowPlacer::CWindowPlacer(QMdiArea* pArea, QObject* pParent)
    : QObject(pParent), m_pArea(pArea), m_pViewport(pArea->viewport())
{
    m_pViewport->installEventFilter(this);
}

void CWindowPlacer::PlaceNew(QMdiSubWindow* pWindow, int nIndex)
{
    const int nStep = pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const int nOffset = (nIndex % 8) * nStep;
    SetSize(pWindow, FitSize(pWindow, m_pArea->viewport()->size()));
    pWindow->move(nOffset, nOffset);
}

void CWindowPlacer::Cascade()
{
    m_pArea->cascadeSubWindows();
    // The area gives each window its small preferred size; the windows are made as large as
    // the area allows with the last one's offset.
    QPoint ptLast;
    for (const QMdiSubWindow* pWindow : m_pArea->subWindowList()) {
        if (pWindow->isVisible() && !pWindow->isMinimized())
            ptLast = QPoint(std::max(ptLast.x(), pWindow->x()), std::max(ptLast.y(), pWindow->y()));
    }
    const QSize sizeRoom = m_pArea->viewport()->size() - QSize(ptLast.x(), ptLast.y());
    for (QMdiSubWindow* pWindow : m_pArea->subWindowList()) {
        if (!pWindow->isVisible() || pWindow->isMinimized())
            continue;
        pWindow->resize(FitSize(pWindow, sizeRoom));
        pWindow->setProperty(kPlacedSize, QVariant());
    }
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
        if (!placed.isValid() || pWindow->isMaximized() || pWindow->isMinimized())
            continue;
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
    return sizeWanted.expandedTo(ReadableSize(pWindow));
}

QSize CWindowPlacer::ReadableSize(const QMdiSubWindow* pWindow)
{
    const QStyle* pStyle = pWindow->style();
    const int nFrame = pStyle->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, pWindow);
    const int nTitle = pStyle->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, pWindow);
    QSize sizeText(200, 150);
    QSize sizeChrome(2 * nFrame, nTitle + nFrame);
    if (const auto* pView = qobject_cast<const CPakrunView*>(pWindow->widget())) {
        const QFontMetrics metrics(pView->font());
        sizeText = QSize(kReadableColumns * metrics.averageCharWidth(), kReadableLines * metrics.lineSpacing());
        const int nScrollBar = pStyle->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pView);
        sizeChrome += QSize(pView->LineNumberWidth() + 2 * pView->frameWidth() + nScrollBar,
                            2 * pView->frameWidth() + nScrollBar);
    }
    return sizeText + sizeChrome;
}

void CWindowPlacer::SetSize(QMdiSubWindow* pWindow, const QSize& size)
{
    pWindow->resize(size);
    pWindow->setProperty(kPlacedSize, size);
}

} // namespace pakrun
