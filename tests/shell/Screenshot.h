#pragma once
// Pictures of windows for a person to look at: a widget rendered to a PNG file.

#include <QString>

class QWidget;

namespace pakrun::test {

/// The folder screenshots go to: $PAKRUN_SCREENSHOT_DIR, else the build directory.
QString ScreenshotDir();
/// Renders pWidget (QWidget::grab) into strName (".png" added) in ScreenshotDir();
/// the file's path, or an empty string when it could not be written.
QString SaveScreenshot(QWidget* pWidget, const QString& strName);

} // namespace pakrun::test
