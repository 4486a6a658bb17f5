#pragma once
// A modal message box with buttons of our own wording (the program's texts are Japanese).

#include <QMessageBox>
#include <QStringList>

namespace pakrun {

/// Shows the box and returns the index of the button pressed; Esc and the close box give the
/// last button's index.
int ShowChoiceBox(QWidget* pParent, QMessageBox::Icon icon, const QString& strCaption,
                  const QString& strText, const QStringList& buttons);

} // namespace pakrun
