#pragma once
// Helpers for the serial line tests: bytes in and out of a port as strings, and running the
// event loop until a condition holds, with a bound.

#include "lang/Translation.h"
#include "run/CommPort.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <string>

namespace pakrun::test {

inline void Write(ICommPort& port, const std::string& strBytes)
{
    port.WriteBytes(reinterpret_cast<const unsigned char*>(strBytes.data()),
                    static_cast<int>(strBytes.size()));
}

/// Reads up to n bytes.
inline std::string Read(ICommPort& port, int n)
{
    std::string strBytes(static_cast<std::size_t>(n), '\0');
    const int nRead = port.ReadBytes(reinterpret_cast<unsigned char*>(strBytes.data()), n);
    strBytes.resize(static_cast<std::size_t>(nRead));
    return strBytes;
}

/// The program's language for the life of the scope: the translations installed before are
/// taken out, and put back at its end.
class CLanguageScope {
public:
    explicit CLanguageScope(ELanguage eLanguage)
        : m_installed(QCoreApplication::instance()->findChildren<QTranslator*>())
    {
        for (QTranslator* pTranslator : m_installed)
            QCoreApplication::removeTranslator(pTranslator);
        if (eLanguage == ELanguage::English && m_english.load(QStringLiteral(":/i18n/pakrun_en.qm")))
            QCoreApplication::installTranslator(&m_english);
    }
    ~CLanguageScope()
    {
        QCoreApplication::removeTranslator(&m_english);
        for (QTranslator* pTranslator : m_installed)
            QCoreApplication::installTranslator(pTranslator);
    }
    CLanguageScope(const CLanguageScope&) = delete;
    CLanguageScope& operator=(const CLanguageScope&) = delete;

private:
    QList<QTranslator*> m_installed;
    QTranslator m_english;
};

/// Runs the event loop until fnDone() holds or bound passes; returns fnDone().
template <class Fn>
bool PumpUntil(Fn fnDone, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;  // bounds each wait for events
    wake.setSingleShot(true);
    wake.setInterval(20);
    while (!fnDone() && elapsed.elapsed() < bound.count()) {
        wake.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return fnDone();
}

/// How many times the event loop woke up while it ran for the given span. An idle loop
/// wakes a few times; one that something keeps busy wakes thousands of times.
inline int CountWakeUps(std::chrono::milliseconds span)
{
    int nWakeUps = 0;
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    QObject counter;
    QObject::connect(pDispatcher, &QAbstractEventDispatcher::awake, &counter,
                     [&nWakeUps] { ++nWakeUps; });
    bool bSpanOver = false;
    QTimer::singleShot(span, &counter, [&bSpanOver] { bSpanOver = true; });
    while (!bSpanOver)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return nWakeUps;
}

} // namespace pakrun::test
