// The Pakrun program: an MDI editor that runs test scripts on a serial line.

#include "app/PakrunApp.h"
#include "app/SelfCheck.h"
#include "PakrunConfig.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kUsage =
    "Usage: pakrun [FILE]\n"
    "       pakrun --self-check\n"
    "       pakrun --help | --version\n"
    "\n"
    "Opens the Pakrun script editor, with the script FILE if given.\n"
    "\n"
    "  --self-check  start, make a new script with File>New and check that it holds the\n"
    "                template Pakrun.txt; prints where the template was found and ends\n"
    "                (exit status 0, or 1 when the check failed). Without a display, run\n"
    "                it with QT_QPA_PLATFORM=offscreen\n"
    "  --help        print this text\n"
    "  --version     print the program's version\n";

/// True when one of the arguments after the program name is strOption.
bool HasOption(int argc, char** argv, const char* pszOption)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], pszOption) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application starts, so that they need no display.
    if (HasOption(argc, argv, "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (HasOption(argc, argv, "--version")) {
        std::printf("pakrun %s\n", pakrun::kPakrunVersion);
        return 0;
    }

    const bool bSelfCheck = HasOption(argc, argv, "--self-check");
    pakrun::CPakrunApp::setDesktopFileName(QStringLiteral("org.example.pakrun"));
    pakrun::CPakrunApp app(argc, argv);
    if (!app.InitInstance(bSelfCheck ? QStringList() : app.arguments().mid(1))) {
        app.ExitInstance();
        return 1;
    }
    const int nResult = bSelfCheck ? pakrun::RunSelfCheck(app) : app.exec();
    app.ExitInstance();
    return nResult;
}
