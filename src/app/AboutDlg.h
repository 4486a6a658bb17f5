#pragma once
// The About box: program icon, name and version, the licence as it stands, the rights
// notice and where the README is, OK.

#include <QDialog>

namespace pakrun {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    /// strAppDir: the program's directory with its trailing '/'.
    explicit CAboutDlg(const QString& strAppDir, QWidget* parent = nullptr);

    /// The README of this program: the installed one beside the program's directory, else
    /// that of the source tree it was built from, else where an install would put it.
    static QString FindReadme(const QString& strAppDir);
};

} // namespace pakrun
