#include "GuiTestMain.h"

#include "app/PakrunApp.h"

#include <QSettings>
#include <QTemporaryDir>

namespace pakrun::test {

int RunGuiTests(int argc, char** argv, const char* pszLanguage, const QList<GuiTestSuite>& suites)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The texts compared are those of this language, whatever the caller's shell names.
    qputenv("PAKRUN_LANG", pszLanguage);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    CPakrunApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    int nStatus = 0;
    for (const GuiTestSuite& fnSuite : suites)
        nStatus |= fnSuite(argc, argv);
    return nStatus;
}

} // namespace pakrun::test
