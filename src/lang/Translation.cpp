/*
 * Chooses the program's language from the environment or a setting, installs the translators it
 * needs into the application, and renders engine messages in that language. Japanese is the source
 * language, so it needs only Qt's catalogue, and English needs only the program's compiled one.
 * TranslateMessage fills placeholders in a single pass and translates nested messages the same
 * way.
 */
#include "lang/Translation.h"

#include "script/Messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace pakrun {

namespace {

constexpr const char* kEngineContext = "Engine";

std::optional<ELanguage> ParseLanguage(const QString& strCode)
{
    const QString strLower = strCode.trimmed().toLower();
    if (strLower == u"en")
        return ELanguage::English;
    if (strLower == u"ja")
        return ELanguage::Japanese;
    return std::nullopt;
}

} // namespace

ELanguage ChooseLanguage(const QString& strSetting)
{
    // PAKRUN_LANG wins only when it names a known language; when it is unset or unknown, the
    // setting decides.
    if (const auto eFromEnv = ParseLanguage(qEnvironmentVariable("PAKRUN_LANG")))
        return *eFromEnv;
    return ParseLanguage(strSetting).value_or(ELanguage::Japanese);
}

QString LanguageCode(ELanguage eLanguage)
{
    return eLanguage == ELanguage::English ? QStringLiteral("en") : QStringLiteral("ja");
}

bool InstallTranslation(QCoreApplication& app, ELanguage eLanguage)
{
    if (eLanguage == ELanguage::Japanese)
        return true;
    auto* pTranslator = new QTranslator(&app);
    // On failure the translator is deleted at once, so it does not stay parented to app.
    if (!pTranslator->load(QStringLiteral(":/i18n/pakrun_en.qm"))) {
        delete pTranslator;
        return false;
    }
    return QCoreApplication::installTranslator(pTranslator);
}

bool InstallQtTranslation(QCoreApplication& app, ELanguage eLanguage)
{
    if (eLanguage == ELanguage::English)
        return true;
    // "qt" is the catalogue that includes those of Qt's modules (qtbase, qtserialport, ...).
    auto* pTranslator = new QTranslator(&app);
    if (!pTranslator->load(QLocale(QLocale::Japanese), QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete pTranslator;
        return false;
    }
    return QCoreApplication::installTranslator(pTranslator);
}

QString TranslateMessage(const msg::Message& message)
{
    const QString strTemplate = QCoreApplication::translate(kEngineContext, message.pszTemplate);
    // One pass over the template, so that a value holding "%1" is never filled in again.
    QString strOut;
    strOut.reserve(strTemplate.size());
    for (qsizetype i = 0; i < strTemplate.size(); ++i) {
        const QChar chNext = i + 1 < strTemplate.size() ? strTemplate[i + 1] : QChar();
        // Only %1 to %9 are placeholders, each taking the argument at its digit minus one; for
        // example, "%2" takes args[1].
        const int nArg = strTemplate[i] == u'%' && chNext >= u'1' && chNext <= u'9' ? chNext.digitValue() - 1 : -1;
        // A % with no digit after it, or a number beyond the arguments, is copied as written.
        if (nArg < 0 || nArg >= static_cast<int>(message.args.size())) {
            strOut += strTemplate[i];
            continue;
        }
        const msg::MessageArg& arg = message.args[static_cast<std::size_t>(nArg)];
        strOut += arg.pText ? TranslateMessage(*arg.pText) : QString::fromStdString(arg.strValue);
        // Skips the digit that the placeholder used.
        ++i;
    }
    return strOut;
}

} // namespace pakrun
