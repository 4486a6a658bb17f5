#pragma once
// The language of the programs: Japanese, the language of the source texts, or English from
// the translation compiled into the programs.

#include "script/Messages.h"

#include <QString>

#include <string>

class QCoreApplication;

namespace pakrun {

enum class ELanguage { Japanese, English };

/// The language PAKRUN_LANG names ("en" or "ja"), else strSetting read the same way, else
/// Japanese.
ELanguage ChooseLanguage(const QString& strSetting = QString());

/// The setting's spelling of eLanguage ("ja", "en").
QString LanguageCode(ELanguage eLanguage);

/// Installs the translation of eLanguage into app (Japanese needs none). False when the
/// compiled translation is missing.
bool InstallTranslation(QCoreApplication& app, ELanguage eLanguage);

/// Installs Qt's own translation of eLanguage into app (the file dialogs, the standard
/// buttons), from the system's Qt translations (Debian: qt6-translations-l10n). English
/// needs none. False when it is not installed; Qt's texts then stay English.
bool InstallQtTranslation(QCoreApplication& app, ELanguage eLanguage);

/// A text of the engine in the installed language: its template translated, then filled in
/// with its arguments, each text of its own among them translated the same way.
QString TranslateMessage(const msg::Message& message);

} // namespace pakrun
