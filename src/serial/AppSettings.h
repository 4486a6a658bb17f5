#pragma once
// The program's name and where its settings are kept, for the GUI and the headless runner
// alike: the same registry key on Windows, an INI file on Linux.

#include <QSettings>

namespace pakrun {

/// The program's name: the caption of its windows and boxes, the settings' application name.
inline constexpr const char* kAppName = "Pakrun";
/// The settings' organisation name.
inline constexpr const char* kSettingsOrganisation = "Local AppWizard-Generated Applications";

/// The program's settings: recent files, the port map.
inline QSettings OpenAppSettings()
{
    return QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kAppName));
}

} // namespace pakrun
