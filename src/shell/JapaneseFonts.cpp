/*
 * Picks each font by taking the first installed family from a fixed list of preferences:
 * full-width Japanese names come before their Latin spellings, then other Japanese families. When
 * none of them is installed, it falls back to Qt's system fixed or general font. The point size is
 * applied last in either case.
 */
#include "shell/JapaneseFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace pakrun {

namespace {

/// The first family of the list that is installed, or an empty string.
QString FirstInstalled(const QStringList& families)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& strFamily : families) {
        // Matching ignores case, but the spelling from the list is what gets returned, so QFont is
        // built with the name as written here.
        if (installed.contains(strFamily, Qt::CaseInsensitive))
            return strFamily;
    }
    return QString();
}

} // namespace

QFont FixedJapaneseFont(int nPointSize)
{
    const QString strFamily = FirstInstalled({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                                              QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                                              QStringLiteral("Noto Sans Mono CJK JP"),
                                              QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")});
    QFont font = strFamily.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(strFamily);
    // The typewriter hint and the fixed-pitch flag are also set on a family found by name, so Qt's
    // font matching prefers a monospaced substitute if that family cannot be used.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(nPointSize);
    return font;
}

QFont ProportionalJapaneseFont(int nPointSize)
{
    const QString strFamily = FirstInstalled({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                              QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                              QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
    QFont font = strFamily.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(strFamily);
    font.setPointSize(nPointSize);
    return font;
}

} // namespace pakrun
