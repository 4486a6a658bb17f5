/*
 * Draws the application icon and the toolbar images with QPainter at run time instead of loading
 * image files. Each helper in the unnamed namespace paints one picture in fixed coordinates, and
 * painting order sets which shape lies on top. DrawToolImage paints one of them by EToolImage onto
 * a transparent kToolImageWidth by kToolImageHeight pixmap, and GetToolIcon wraps that pixmap in a
 * QIcon. DrawAppIcon scales every coordinate by its pixmap size, so GetAppIcon can draw a separate
 * image for each size.
 */
#include "res/PakrunIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace pakrun {

namespace {

const QColor kDarkBlue(16, 32, 112);
const QColor kOutline(40, 40, 48);
const QColor kPaper(255, 255, 255);

/// A five-pointed star centred on ptCenter, one point straight up.
QPolygonF StarPolygon(QPointF ptCenter, qreal rOuter)
{
    const qreal rInner = rOuter * 0.382;
    QPolygonF star;
    // Ten corners alternate between the outer and inner radius, 36° apart, starting at -90°. In
    // Qt's y-down coordinates this makes i=0 the point (cx, cy - rOuter), straight up.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? rOuter : rInner;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        star << QPointF(ptCenter.x() + r * qCos(a), ptCenter.y() + r * qSin(a));
    }
    return star;
}

/// A sheet of paper with a folded upper right corner, filling rc.
QPainterPath PagePath(const QRectF& rc, qreal fold)
{
    QPainterPath path;
    path.moveTo(rc.left(), rc.top());
    // Runs clockwise from the top left and cuts the upper right corner by fold along a diagonal.
    path.lineTo(rc.right() - fold, rc.top());
    path.lineTo(rc.right(), rc.top() + fold);
    path.lineTo(rc.right(), rc.bottom());
    path.lineTo(rc.left(), rc.bottom());
    path.closeSubpath();
    return path;
}

void DrawPage(QPainter& p, const QRectF& rc)
{
    const qreal fold = 6;
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(kPaper);
    p.drawPath(PagePath(rc, fold));
    // A grey triangle drawn over the page's cut corner, sharing its diagonal edge, so that the
    // corner looks turned down.
    QPainterPath corner;
    corner.moveTo(rc.right() - fold, rc.top());
    corner.lineTo(rc.right() - fold, rc.top() + fold);
    corner.lineTo(rc.right(), rc.top() + fold);
    p.setBrush(QColor(220, 220, 228));
    p.drawPath(corner);
}

void DrawNew(QPainter& p)
{
    // Half-pixel coordinates centre a stroke about one pixel wide on a pixel row, instead of
    // splitting it across two.
    DrawPage(p, QRectF(13.5, 3.5, 17, 26));
}

void DrawOpen(QPainter& p)
{
    // Back of the folder with its tab.
    QPainterPath back;
    // The tab: the top edge runs from 7.5 to 15.5, then slopes down to y 11.5, where the
    // full-width top of the back begins.
    back.moveTo(7.5, 8.5);
    back.lineTo(15.5, 8.5);
    back.lineTo(18.5, 11.5);
    back.lineTo(32.5, 11.5);
    back.lineTo(32.5, 27.5);
    back.lineTo(7.5, 27.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(120, 90, 10), 1.2));
    p.setBrush(QColor(214, 170, 40));
    p.drawPath(back);
    // The front flap, swung open towards the viewer.
    QPolygonF flap;
    // The flap's top edge (12.5 to 37.5) is shifted right of its bottom edge (7.5 to 32.5), which
    // it shares with the back, so the flap leans out.
    flap << QPointF(12.5, 16.5) << QPointF(37.5, 16.5) << QPointF(32.5, 27.5) << QPointF(7.5, 27.5);
    p.setBrush(QColor(250, 214, 90));
    p.drawPolygon(flap);
    // A sheet peeking out of the folder.
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(kPaper);
    // Drawn after the back, so the sheet lies in front of the back's top edge.
    p.drawRect(QRectF(16.5, 6.5, 11, 9));
}

void DrawSave(QPainter& p)
{
    const QRectF body(11.5, 4.5, 22, 24);
    QPainterPath disk;
    disk.moveTo(body.left(), body.top());
    // The top right corner is cut by 3 pixels on each side.
    disk.lineTo(body.right() - 3, body.top());
    disk.lineTo(body.right(), body.top() + 3);
    disk.lineTo(body.right(), body.bottom());
    disk.lineTo(body.left(), body.bottom());
    disk.closeSubpath();
    p.setPen(QPen(QColor(10, 16, 50), 1.2));
    p.setBrush(QColor(40, 64, 160));
    p.drawPath(disk);
    // Metal shutter with its window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 204, 212));
    p.drawRect(QRectF(16, 5, 13, 8));
    // The window is filled in the disk's own blue, so that it reads as a hole in the shutter.
    p.setBrush(QColor(40, 64, 160));
    p.drawRect(QRectF(24, 6.5, 3, 5));
    // Paper label.
    p.setBrush(kPaper);
    p.drawRect(QRectF(14.5, 17, 16, 10));
    p.setPen(QPen(QColor(150, 150, 170), 1.0));
    p.drawLine(QPointF(16.5, 20.5), QPointF(28.5, 20.5));
    p.drawLine(QPointF(16.5, 23.5), QPointF(28.5, 23.5));
}

void DrawRun(QPainter& p)
{
    QPolygonF bolt;
    bolt << QPointF(17, 2.5) << QPointF(7, 17) << QPointF(13.5, 17) << QPointF(9, 30.5)
         << QPointF(22, 13) << QPointF(15.5, 13) << QPointF(21, 2.5);
    p.setPen(QPen(QColor(150, 100, 0), 1.2));
    p.setBrush(QColor(255, 208, 32));
    p.drawPolygon(bolt);
    QPolygonF play;
    play << QPointF(24.5, 8.5) << QPointF(38.5, 16.5) << QPointF(24.5, 24.5);
    p.setPen(QPen(QColor(0, 90, 20), 1.2));
    p.setBrush(QColor(40, 180, 70));
    p.drawPolygon(play);
}

void DrawCloseNoSave(QPainter& p)
{
    DrawPage(p, QRectF(13.5, 3.5, 17, 26));
    // Round caps, 3.2 wide. The cross runs from x 11 to 33, past the page's 13.5 to 30.5, so it
    // spans the whole page.
    p.setPen(QPen(QColor(220, 20, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 7), QPointF(33, 27));
    p.drawLine(QPointF(33, 7), QPointF(11, 27));
}

} // namespace

QPixmap DrawAppIcon(int nSize)
{
    QPixmap pixmap(nSize, nSize);
    // A new QPixmap's contents are undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = nSize;
    p.fillRect(QRectF(0, 0, s, s), kDarkBlue);

    // The light sweep: a soft glow rising from the lower right corner.
    QRadialGradient glow(QPointF(s, s), s * 0.75);
    glow.setColorAt(0.0, QColor(170, 205, 255, 220));
    glow.setColorAt(0.55, QColor(90, 130, 220, 110));
    glow.setColorAt(1.0, QColor(16, 32, 112, 0));
    QPainterPath sweep;
    // For s 32, the sweep runs from (32, 11.2) on the right edge, curves to (9.6, 32) on the
    // bottom edge, and closes through the corner.
    sweep.moveTo(s, s * 0.35);
    sweep.quadTo(s * 0.72, s * 0.8, s * 0.3, s);
    sweep.lineTo(s, s);
    sweep.closeSubpath();
    p.fillPath(sweep, glow);

    // The outline scales with the size but is never under 1: it is 1 at 16 and 32, and 4 at 128.
    p.setPen(QPen(QColor(150, 110, 0), qMax<qreal>(1.0, s / 32.0)));
    p.setBrush(QColor(255, 214, 0));
    // At 64 pixels the star is centred at (30.08, 32), a little left of the middle, with an outer
    // radius of 23.04.
    p.drawPolygon(StarPolygon(QPointF(s * 0.47, s * 0.5), s * 0.36));
    return pixmap;
}

QIcon GetAppIcon()
{
    QIcon icon;
    // Each size is drawn on its own, so a small icon is drawn at its size rather than scaled down
    // from a large one.
    for (int nSize : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(DrawAppIcon(nSize));
    return icon;
}

QPixmap DrawToolImage(EToolImage image)
{
    QPixmap pixmap(kToolImageWidth, kToolImageHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An EToolImage value not listed here leaves the pixmap transparent.
    switch (image) {
    case EToolImage::New: DrawNew(p); break;
    case EToolImage::Open: DrawOpen(p); break;
    case EToolImage::Save: DrawSave(p); break;
    case EToolImage::Run: DrawRun(p); break;
    case EToolImage::CloseNoSave: DrawCloseNoSave(p); break;
    }
    return pixmap;
}

QIcon GetToolIcon(EToolImage image)
{
    return QIcon(DrawToolImage(image));
}

} // namespace pakrun
