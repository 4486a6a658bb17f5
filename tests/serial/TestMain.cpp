// Runs the serial line tests inside a QCoreApplication, with the program's settings in a
// temporary folder so that no test reads or changes the user's own. The causes of port
// failures are checked in English, installed here; CommTextTest checks both languages.

#include "lang/Translation.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!pakrun::InstallTranslation(app, pakrun::ELanguage::English))
        return 2;
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 2;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path() + "/user");
        QSettings::setPath(format, QSettings::SystemScope, settingsDir.path() + "/system");
    }
    return RUN_ALL_TESTS();
}
