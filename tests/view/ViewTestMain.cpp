// The view tests drive the real main window on the offscreen platform, inside one
// CPakrunApp. Settings (recent files, the port map) go to a temporary folder.

#include "ViewTests.h"

#include "app/PakrunApp.h"

#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    pakrun::CPakrunApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    int nStatus = 0;
    nStatus |= pakrun::test::RunCp932FileTests(argc, argv);
    nStatus |= pakrun::test::RunScriptViewTests(argc, argv);
    nStatus |= pakrun::test::RunRunTests(argc, argv);
    nStatus |= pakrun::test::RunPortDlgTests(argc, argv);
    return nStatus;
}
