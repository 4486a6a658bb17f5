// Runs a script in the desktop program as a user does (File>Open, Run) on the offscreen
// platform, with port 1 opening DEVICE, and quits once the run has let its lock go:
//
//   bench_gui_run DEVICE SCRIPT [--traffic-pane]
//
// For bench_e2e, which times the run by the bytes it sends; the exit status is 0 when the
// run started and ended, 1 otherwise. Settings and kept logs go to a temporary folder.
// With --traffic-pane the traffic pane is shown during the run, else it is hidden.

#include "BenchShell.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/TrafficPane.h"
#include "serial/PortMap.h"
#include "shell/CommandIds.h"
#include "shell/RunLock.h"

#include <QAction>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace pakrun;

int main(int argc, char** argv)
{
    const bool bPane = argc == 4 && std::strcmp(argv[3], "--traffic-pane") == 0;
    if (argc != 3 && !bPane) {
        std::fprintf(stderr, "usage: bench_gui_run DEVICE SCRIPT [--traffic-pane]\n");
        return 2;
    }
    bench::CBenchShell shell(argc, argv);
    CPakrunApp& app = shell.App();
    CTrafficPane::SaveShown(bPane);
    CPortMap().SetDevice(1, argv[1]);
    if (!app.InitInstance({QString::fromLocal8Bit(argv[2])}))
        return 1;

    bool bStarted = false;
    bool bEnded = false;
    QObject context;
    QObject::connect(&CRunLock::Instance(), &CRunLock::Changed, &context, [&](bool bRunning) {
        bStarted = bStarted || bRunning;
        if (!bRunning && bStarted) {
            bEnded = true;
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    QTimer::singleShot(0, &context, [&app] { app.GetMainWnd()->GetAction(ID_COMM_START)->trigger(); });
    // A run that never started (a refused script, a port that did not open) ends the bench.
    QTimer::singleShot(600000, &app, &QCoreApplication::quit);
    app.exec();
    app.ExitInstance();
    return bStarted && bEnded ? 0 : 1;
}
