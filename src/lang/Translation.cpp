#include "lang/Translation.h"

#include "script/Messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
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

QString TranslateExact(const QString& strText)
{
    return QCoreApplication::translate(kEngineContext, strText.toUtf8().constData());
}

/// A pattern that matches what pszTemplate gives once filled; nArgs receives the number of
/// each capture's placeholder (1 for %1).
QRegularExpression TemplatePattern(const char* pszTemplate, QList<int>& nArgs)
{
    static const QRegularExpression kPlaceholder(QStringLiteral("%([1-9])"));
    const QString strTemplate = QString::fromUtf8(pszTemplate);
    QString strPattern = QStringLiteral("^");
    qsizetype nPos = 0;
    for (auto it = kPlaceholder.globalMatch(strTemplate); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        strPattern += QRegularExpression::escape(strTemplate.mid(nPos, match.capturedStart() - nPos));
        strPattern += QStringLiteral("(.*)");
        nArgs.append(match.captured(1).toInt());
        nPos = match.capturedEnd();
    }
    strPattern += QRegularExpression::escape(strTemplate.mid(nPos)) + QStringLiteral("$");
    return QRegularExpression(strPattern, QRegularExpression::DotMatchesEverythingOption);
}

QString TranslateLine(const QString& strLine)
{
    const QString strExact = TranslateExact(strLine);
    if (strExact != strLine)
        return strExact;
    for (const char* pszTemplate : msg::kTemplates) {
        QList<int> nArgs;
        const QRegularExpressionMatch match = TemplatePattern(pszTemplate, nArgs).match(strLine);
        if (!match.hasMatch())
            continue;
        // A value that is a text of its own (what is wrong on a line) is translated too.
        QString strOut = QCoreApplication::translate(kEngineContext, pszTemplate);
        for (int n = 0; n < nArgs.size(); ++n)
            strOut.replace(QStringLiteral("%") + QString::number(nArgs[n]), TranslateExact(match.captured(n + 1)));
        return strOut;
    }
    return strLine;
}

} // namespace

ELanguage ChooseLanguage(const QString& strSetting)
{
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

QString TranslateEngineText(const std::string& strText)
{
    const QString strSource = QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()));
    const QString strWhole = TranslateExact(strSource);
    if (strWhole != strSource)
        return strWhole;
    QStringList lines = strSource.split(u'\n');
    for (QString& strLine : lines)
        strLine = TranslateLine(strLine);
    return lines.join(u'\n');
}

} // namespace pakrun
