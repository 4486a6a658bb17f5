#pragma once
// Pictures of windows for a person to look at: a widget or a composed picture in a PNG file.

#include <QString>

class QPixmap;
class QWidget;

namespace pakrun::test {

/// The folder screenshots go to: $PAKRUN_SCREENSHOT_DIR, else the build directory.
QString ScreenshotDir();
/// Writes pixmap into strName (".png" added) in ScreenshotDir(); the file's path, or an
/// empty string when it could not be written.
QString SavePicture(const QPixmap& pixmap, const QString& strName);
/// Renders pWidget (QWidget::grab) and saves it as SavePicture does.
QString SaveScreenshot(QWidget* pWidget, const QString& strName);
/// pFrame with pDialog, a window of its own, painted over it where it stands.
QPixmap FrameWithDialog(QWidget* pFrame, QWidget* pDialog);

} // namespace pakrun::test
