#include "GuiTestMain.h"

#include "app/PakrunApp.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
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
    // The logs the tests' runs keep go there too, not into the user's data folder; Windows
    // names its data folders itself, so there they go to Qt's folders for tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(settingsDir.filePath(QStringLiteral("data"))));
#ifdef Q_OS_WIN
    QStandardPaths::setTestModeEnabled(true);
#endif
    CPakrunApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    int nStatus = 0;
    for (const GuiTestSuite& fnSuite : suites)
        nStatus |= fnSuite(argc, argv);
    return nStatus;
}

} // namespace pakrun::test
