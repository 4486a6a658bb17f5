#pragma once
// The program's pictures, drawn in code: the program icon and the toolbar button images.

#include <QIcon>
#include <QPixmap>

namespace pakrun {

/// The images of the toolbar buttons, left to right.
enum class EToolImage { New, Open, Save, Run, CloseNoSave };

/// Toolbar button images are this size.
inline constexpr int kToolImageWidth = 44;
inline constexpr int kToolImageHeight = 33;

/// A yellow five-pointed star on a dark blue square with a light sweep at the lower right.
QPixmap DrawAppIcon(int nSize);
/// The program icon in the sizes a window system asks for.
QIcon GetAppIcon();
/// One toolbar image, kToolImageWidth x kToolImageHeight, transparent around the picture.
QPixmap DrawToolImage(EToolImage image);
QIcon GetToolIcon(EToolImage image);

} // namespace pakrun
