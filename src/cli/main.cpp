// pakrun-cli: runs or checks a Pakrun script without a window.

#include "cli/CheckCommand.h"
#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "cli/Console.h"
#include "cli/ExitCodes.h"
#include "cli/PortListing.h"
#include "cli/RunCommand.h"
#include "lang/Translation.h"
#include "text/FileName.h"
#include "PakrunConfig.h"

#include <QCoreApplication>

#include <new>

using namespace pakrun::cli;

namespace {

int RunCommandLine(const QCoreApplication& app, int argc, char* argv[])
{
    QString strError;
    const std::optional<CliOptions> opts = ParseCliOptions(pakrun::ProgramArguments(app, argc, argv), strError);
    if (!opts) {
        PrintError(strError);
        PrintErr(CCliText::tr("使い方は 'pakrun-cli --help' で表示できます。\n"));
        return kExitUsage;
    }
    switch (opts->eMode) {
    case ECliMode::Help:
        PrintOut(CliUsageText());
        return kExitOk;
    case ECliMode::Version:
        PrintOut(QStringLiteral("pakrun-cli %1\n").arg(QLatin1String(pakrun::kPakrunVersion)));
        return kExitOk;
    case ECliMode::Check:
        return RunChecks(*opts);
    case ECliMode::ListPorts:
        return PrintPortList();
    case ECliMode::Run:
        break;
    }
    return RunScripts(*opts);
}

} // namespace

int main(int argc, char* argv[])
{
    // A closed stdout (pakrun-cli ... | head) shows as failed writes, which stop the printing
    // only, instead of a signal that would end the run and lose its log.
    IgnoreBrokenPipeSignal();
    QCoreApplication app(argc, argv);
    pakrun::InstallTranslation(app, pakrun::ChooseLanguage());
    int nExit = kExitIoFailed;
    try {
        nExit = RunCommandLine(app, argc, argv);
    } catch (const std::bad_alloc&) {
        // A run keeps its log itself; this is memory that ran out outside a run (a report
        // being written): the files it left unfinished were removed on the way out.
        PrintError(CCliText::tr("メモリが足りなくなりました"));
    }
    return FinishStdout(nExit);
}
