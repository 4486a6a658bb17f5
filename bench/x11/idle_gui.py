#!/usr/bin/env python3
"""The desktop program at rest under a real window manager (openbox on Xvfb): with ten
documents open, the last one modified, the CPU it uses over SECONDS (target: below 0.5 % of
one core) and the property changes of its main window meanwhile (target: none), with the
window manager's memory before and after.

Usage: idle_gui.py PAKRUN [SECONDS]   (default 30)
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "x11"))
import x11session  # noqa: E402

DOCUMENTS = 10


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 64
    missing = x11session.missing_tools()
    if missing:
        print("idle GUI benchmark skipped: not installed: " + " ".join(missing))
        return 0
    pakrun = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 30.0
    with x11session.X11Session() as session:
        program, main_window = session.start_pakrun(pakrun)
        session.open_documents(main_window, DOCUMENTS)
        wm_pid = int(session.run(["pgrep", "-n", "-x", "openbox"]).split()[0])

        wm_before = x11session.rss_kib(wm_pid)
        watch = session.watch_properties(main_window)
        cpu_before = x11session.cpu_seconds(program.pid)
        begun = time.monotonic()
        time.sleep(seconds)  # the span measured
        cpu = x11session.cpu_seconds(program.pid) - cpu_before
        elapsed = time.monotonic() - begun
        changed = watch.stop()
        wm_after = x11session.rss_kib(wm_pid)
        program.kill()
        program.wait()

    print(f"pakrun at rest with {DOCUMENTS} documents, {elapsed:.0f} s under Xvfb + openbox:")
    print(f"  CPU                                {100.0 * cpu / elapsed:8.2f} % of one core  (target < 0.5 %)")
    print(f"  property changes of the main window {len(changed):7d}   ({len(changed) / elapsed:.0f} a second; target 0)")
    print(f"  openbox resident memory            {wm_before / 1024:8.1f} MB -> {wm_after / 1024:.1f} MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
