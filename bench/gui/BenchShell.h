#pragma once
// The desktop program as a GUI benchmark starts it: on the offscreen platform unless another
// is set, with its settings and kept logs in a temporary folder, and not ended by closing its
// last window.

#include "app/PakrunApp.h"

#include <QTemporaryDir>

#include <memory>

namespace pakrun::bench {

class CBenchShell {
public:
    CBenchShell(int& argc, char** argv);
    ~CBenchShell();

    CPakrunApp& App() { return *m_pApp; }

private:
    QTemporaryDir m_settingsDir;  ///< made before the application, which reads the settings
    std::unique_ptr<CPakrunApp> m_pApp;
};

} // namespace pakrun::bench
