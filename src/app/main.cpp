// The Pakrun program: an MDI editor that runs test scripts on a serial line.

#include "app/PakrunApp.h"
#include "app/SelfCheck.h"
#include "lang/Translation.h"
#include "serial/Leftovers.h"
#include "text/FileName.h"
#include "PakrunConfig.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

const char* const kUsage = QT_TRANSLATE_NOOP(
    "pakrun",
    "使い方: pakrun [FILE]\n"
    "        pakrun --self-check\n"
    "        pakrun --help | --version\n"
    "\n"
    "Pakrun のスクリプトエディタを開きます。FILE を指定すると、そのスクリプトを開きます。\n"
    "\n"
    "  --self-check  起動して File>New で新しいスクリプトを作り、それがテンプレート\n"
    "                Pakrun.txt を持つかを検査する。テンプレートの場所を表示して終わる\n"
    "                (終了ステータス 0、検査に失敗したときは 1)。ディスプレイがない\n"
    "                ときは QT_QPA_PLATFORM=offscreen を付けて実行する\n"
    "  --help        この説明を表示する\n"
    "  --version     プログラムのバージョンを表示する\n");

/// The usage in the language of this start; a core application (no display) holds the
/// translation meanwhile.
void PrintUsage(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    pakrun::InstallTranslation(core, pakrun::CPakrunApp::ChosenLanguage());
    std::fputs(QCoreApplication::translate("pakrun", kUsage).toLocal8Bit().constData(), stdout);
}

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
        PrintUsage(argc, argv);
        return 0;
    }
    if (HasOption(argc, argv, "--version")) {
        std::printf("pakrun %s\n", pakrun::kPakrunVersion);
        return 0;
    }

    // A signal that ends the program leaves no link of a pty:// run behind.
    pakrun::RemoveLeftoversOnSignals();
    const bool bSelfCheck = HasOption(argc, argv, "--self-check");
    pakrun::CPakrunApp::setDesktopFileName(QStringLiteral("org.example.pakrun"));
    pakrun::CPakrunApp app(argc, argv);
    if (!app.InitInstance(bSelfCheck ? QStringList() : pakrun::ProgramArguments(app, argc, argv))) {
        app.ExitInstance();
        return 1;
    }
    const int nResult = bSelfCheck ? pakrun::RunSelfCheck(app) : app.exec();
    app.ExitInstance();
    return nResult;
}
