#pragma once
// The system's errors in the program's language: Japanese source texts, English from the
// translation. Qt describes a failed system call by the text of its errno; this finds the
// errno behind such a text again and tells the common file errors in our own words.

#include <QCoreApplication>
#include <QString>

namespace pakrun {

/// The translation context of the file causes (CSystemText::tr).
class CSystemText {
    Q_DECLARE_TR_FUNCTIONS(CSystemText)

public:
    CSystemText() = delete;

    /// The system error whose text Qt gave (QSerialPort and QFile describe a failed system
    /// call by its qt_error_string); 0 when strText is none of them.
    static int ErrnoOfText(const QString& strText);
    /// The name of a system error number ("ENOENT"), or "errno N" where the system gives none.
    static QString ErrnoName(int nErrno);
    /// The system's text with the error's name, as in "Protocol error（EPROTO）".
    static QString NamedSystemText(int nErrno);
    /// Why a file could not be read or written, from the text Qt or the system gave: our
    /// words for the common errors, else that text with the error's name.
    static QString FileCause(const QString& strSystemText);
};

} // namespace pakrun
