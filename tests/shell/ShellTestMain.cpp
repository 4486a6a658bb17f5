// The shell tests drive the real main window on the offscreen platform, inside one
// CPakrunApp. Settings go to a temporary folder so that no user's recent files are touched.

#include "ShellTests.h"

#include "app/PakrunApp.h"

#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The texts compared are the Japanese ones, whatever language the caller's shell names.
    qunsetenv("PAKRUN_LANG");
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    pakrun::CPakrunApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    int nStatus = 0;
    nStatus |= pakrun::test::RunRoutingTests(argc, argv);
    nStatus |= pakrun::test::RunMainFrameTests(argc, argv);
    nStatus |= pakrun::test::RunDocumentTests(argc, argv);
    nStatus |= pakrun::test::RunProgramTests(argc, argv);
    return nStatus;
}
