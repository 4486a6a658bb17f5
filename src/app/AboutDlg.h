#pragma once
// The About box: program icon, name and version, web address and rights notice, OK.

#include <QDialog>

namespace pakrun {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace pakrun
