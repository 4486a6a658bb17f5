#pragma once
// The program's name and where its settings are kept, for the GUI and the headless runner
// alike: under the program's own organisation and name (the registry on Windows, an INI
// file on Linux), with the values of the old place taken over once.

#include <QSettings>
#include <QString>

#include <mutex>

namespace pakrun {

/// The program's name: the caption of its windows and boxes, the settings' application name.
inline constexpr const char* kAppName = "Pakrun";
/// The settings' organisation name.
inline constexpr const char* kSettingsOrganisation = "Pakrun";
/// The organisation the settings were kept under before (the name of the Windows program's
/// registry key).
inline constexpr const char* kOldSettingsOrganisation = "Local AppWizard-Generated Applications";

/// Copies every value kept under the old organisation into settings when settings hold no
/// value yet (the first start after the move); settings that hold values are left alone, so
/// a value changed or removed since is never brought back.
inline void TakeOverOldSettings(QSettings& settings)
{
    if (!settings.allKeys().isEmpty())
        return;
    const QSettings old(QString::fromLatin1(kOldSettingsOrganisation), QString::fromLatin1(kAppName));
    for (const QString& strKey : old.allKeys())
        settings.setValue(strKey, old.value(strKey));
    settings.sync();
}

/// The program's settings: recent files, the port map, the language.
inline QSettings OpenAppSettings()
{
    static std::once_flag s_takenOver;
    std::call_once(s_takenOver, [] {
        QSettings settings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kAppName));
        TakeOverOldSettings(settings);
    });
    return QSettings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kAppName));
}

} // namespace pakrun
