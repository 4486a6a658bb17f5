/*
 * Sets the platform and points settings and the data folder at a temporary directory before it
 * creates the application.
 */
#include "BenchShell.h"

#include <QFile>
#include <QSettings>

namespace pakrun::bench {

CBenchShell::CBenchShell(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_settingsDir.filePath(QStringLiteral("data"))));
    // Made last, so the application sees the platform, settings path and data folder already set.
    m_pApp = std::make_unique<CPakrunApp>(argc, argv);
    m_pApp->setQuitOnLastWindowClosed(false);
}

CBenchShell::~CBenchShell() = default;

} // namespace pakrun::bench
