#pragma once
// The translation context of pakrun-cli's own messages (CCliText::tr): Japanese source
// texts, English from the translation when PAKRUN_LANG=en.

#include <QCoreApplication>
#include <QString>

namespace pakrun::cli {

class CCliText {
    Q_DECLARE_TR_FUNCTIONS(CCliText)

public:
    CCliText() = delete;

    /// Why a file could not be read or written, from the text Qt or the system gave: our
    /// words for the common errors, else that text with the error's name.
    static QString FileCause(const QString& strSystemText);
};

} // namespace pakrun::cli
