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
};

} // namespace pakrun::cli
