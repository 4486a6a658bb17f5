#pragma once
// The causes of port failures in the program's language: Japanese source texts, English
// from the translation. A cause from the system (an errno) is told in our own words for the
// errors a user meets with serial and network devices, else as the system tells it.

#include "run/CommPort.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <string>

namespace pakrun {

/// The translation context of every cause text of the serial layer (CCommText::tr).
class CCommText {
    Q_DECLARE_TR_FUNCTIONS(CCommText)

public:
    CCommText() = delete;

    /// The cause a system error number stands for: our words for the common ones, else the
    /// system's text with the error's name, as in "Protocol error (EPROTO)".
    static QString SystemCause(int nErrno);
    /// The cause behind a text of Qt: SystemCause when it is the text of an errno, else the
    /// text itself.
    static QString CauseOfQtText(const QString& strText);
    /// A peer that did not answer within bound: "HOST:PORT から 5 秒以内に応答がありません",
    /// with "（接続中）" after it while connecting.
    static QString NoAnswerWithin(const QString& strHostPort, std::chrono::milliseconds bound, bool bConnecting);
    /// A peer that took no data for bound: "回線が切れました。HOST:PORT が 5 秒の間データを受け取りませんでした".
    static QString TookNoDataFor(const QString& strHostPort, std::chrono::milliseconds bound);
    /// What a script sets on the line, for messages: "DTR", "RTS", or the break (no line).
    static QString ControlName(std::optional<EModemLine> line);
};

/// A translated text as the UTF-8 a CCommError carries.
inline std::string Utf8(const QString& str)
{
    return str.toStdString();
}

/// A text of the engine or the system (UTF-8) as an argument of a translated text.
inline QString FromUtf8(const std::string& str)
{
    return QString::fromStdString(str);
}

} // namespace pakrun
