/*
 * Saves widget pictures as PNG files in a folder that PAKRUN_SCREENSHOT_DIR names, or else the
 * build folder, and gives back each file's path.
 */
#include "Screenshot.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace pakrun::test {

QString ScreenshotDir()
{
    const QString strDir = qEnvironmentVariable("PAKRUN_SCREENSHOT_DIR");
    return strDir.isEmpty() ? QStringLiteral(PAKRUN_BUILD_DIR) : strDir;
}

QString SavePicture(const QPixmap& pixmap, const QString& strName)
{
    const QDir dir(ScreenshotDir());
    // An empty path means the folder could not be made or the save failed.
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return QString();
    const QString strPath = dir.filePath(strName + QStringLiteral(".png"));
    return pixmap.save(strPath, "PNG") ? strPath : QString();
}

QString SaveScreenshot(QWidget* pWidget, const QString& strName)
{
    return SavePicture(pWidget->grab(), strName);
}

QPixmap FrameWithDialog(QWidget* pFrame, QWidget* pDialog)
{
    QPixmap pixmap = pFrame->grab();
    QPainter painter(&pixmap);
    // Puts the dialog at its offset from the frame: a dialog at (300,200) over a frame at (100,50)
    // lands at (200,150).
    painter.drawPixmap(pDialog->frameGeometry().topLeft() - pFrame->frameGeometry().topLeft(), pDialog->grab());
    painter.end();
    return pixmap;
}

} // namespace pakrun::test
