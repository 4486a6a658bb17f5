/*
 * Shows a modal box of buttons worded by the caller, with the first as the default and the last as
 * the escape button.
 */
#include "dlg/ChoiceBox.h"

#include <QPushButton>

namespace pakrun {

int ShowChoiceBox(QWidget* pParent, QMessageBox::Icon icon, const QString& strCaption,
                  const QString& strText, const QStringList& buttons)
{
    QMessageBox box(icon, strCaption, strText, QMessageBox::NoButton, pParent);
    QList<QPushButton*> pushButtons;
    for (const QString& strButton : buttons)
        pushButtons.append(box.addButton(strButton, QMessageBox::ActionRole));
    if (pushButtons.isEmpty())
        return -1;
    box.setDefaultButton(pushButtons.first());
    box.setEscapeButton(pushButtons.last());
    box.exec();
    const int nIndex = static_cast<int>(pushButtons.indexOf(box.clickedButton()));
    // Esc or the close box leave no clicked button, so indexOf gives -1 and the last index is
    // returned.
    return nIndex < 0 ? static_cast<int>(pushButtons.size()) - 1 : nIndex;
}

} // namespace pakrun
