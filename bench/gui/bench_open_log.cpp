// Opens one file in the desktop program as File>Open does (offscreen platform) and prints
// what it cost, as key=value pairs for bench/gui/run_open_log.py:
//
//   bench_open_log FILE [PNG]
//
//   open_s      from the open command to the window painted and the event loop at rest
//   end_ms      Ctrl+End in the open window, to its repaint
//   home_ms     Ctrl+Home, to its repaint
//   peak_mb     the most memory the process held (VmHWM) above what it held before the open
//   held_mb     what it holds (VmRSS) after the open above what it held before
//   bytes       the file's size
//
// The keys go to the window's shown view (the editor, or the viewer of a long log). With PNG,
// the main window is saved there as a picture after Ctrl+End. The language is the program's
// (PAKRUN_LANG). Settings go to a temporary folder.

#include "BenchShell.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace pakrun;

namespace {

/// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"), or -1.
double StatusMiB(const char* pszField)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray baField = QByteArray(pszField) + ':';
    for (const QByteArray& baLine : file.readAll().split('\n')) {
        if (baLine.startsWith(baField))
            return baLine.mid(baField.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

/// Handles everything the event loop has, then paints pView at once.
void Settle(QAbstractScrollArea* pView)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (pView)
        pView->viewport()->repaint();
}

/// Milliseconds from a key press in pView to its repaint.
double KeyMs(QAbstractScrollArea* pView, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(pView, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(pView, &release);
    Settle(pView);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_open_log FILE [PNG]\n");
        return 2;
    }
    bench::CBenchShell shell(argc, argv);
    CPakrunApp& app = shell.App();
    if (!app.InitInstance({}))
        return 1;
    Settle(nullptr);

    const QString strPath = QString::fromLocal8Bit(argv[1]);
    const double dBefore = StatusMiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    if (!app.OpenDocumentFile(&strPath))
        return 1;
    CChildFrame* pChild = app.GetMainWnd()->MDIGetActive();
    auto* pView = pChild ? qobject_cast<QAbstractScrollArea*>(pChild->widget()) : nullptr;
    if (!pView)
        return 1;
    pView->setFocus();
    Settle(pView);
    const double dOpen = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double dHeld = StatusMiB("VmRSS") - dBefore;
    const double dEnd = KeyMs(pView, Qt::Key_End, Qt::ControlModifier);
    const double dHome = KeyMs(pView, Qt::Key_Home, Qt::ControlModifier);
    if (argc == 3) {
        app.GetMainWnd()->resize(1000, 640);
        KeyMs(pView, Qt::Key_End, Qt::ControlModifier);
        app.GetMainWnd()->grab().save(QString::fromLocal8Bit(argv[2]));
    }
    const double dPeak = StatusMiB("VmHWM") - dBefore;
    std::printf("open_s=%.3f end_ms=%.1f home_ms=%.1f peak_mb=%.1f held_mb=%.1f bytes=%lld\n", dOpen, dEnd, dHome,
                dPeak, dHeld, static_cast<long long>(QFileInfo(strPath).size()));
    app.ExitInstance();
    return 0;
}
