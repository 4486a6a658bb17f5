#!/usr/bin/env python3
"""The desktop program under a real window manager (openbox on Xvfb), as a user leaves it:
with a few windows open, one of them modified, it changes no property of its main window
for 5 s; after a minute open, Save As and the port dialog still come up mapped, where the
window manager shows them.

Usage: idle_x11_test.py PAKRUN   (exit 0 passed, 1 failed, 77 skipped: a tool is missing)
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11session  # noqa: E402

IDLE_SECONDS = 5
OPEN_SECONDS = 60


def expect_dialog(session, pid, main, keys, title):
    """Types keys in the main window; a new mapped window named title must come up. Closes it."""
    before = session.visible_windows(pid)
    session.keys(main, *keys)

    def new_dialog():
        for window in session.visible_windows(pid) - before:
            if session.window_name(window) == title:
                return window
        return None
    dialog = x11session.wait_until(new_dialog, x11session.STEP_BOUND, f"the mapped dialog '{title}'")
    session.keys(dialog, "Escape")
    x11session.wait_until(lambda: dialog not in session.visible_windows(pid), x11session.STEP_BOUND,
                          f"'{title}' closing")
    print(f"'{title}' came up mapped and closed")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    missing = x11session.missing_tools()
    if missing:
        print("skipped: not installed: " + " ".join(missing))
        return 77
    pakrun = os.path.abspath(sys.argv[1])
    with x11session.X11Session() as session:
        started = time.monotonic()
        program, main = session.start_pakrun(pakrun)
        session.open_documents(main, 3)

        watch = session.watch_properties(main)
        time.sleep(IDLE_SECONDS)  # the span observed, not a wait for something
        changed = watch.stop()
        print(f"properties of the main window changed in {IDLE_SECONDS} s of rest: {len(changed)}")
        if changed:
            print("changed: " + " ".join(sorted(set(changed))))
            return 1

        time.sleep(max(0.0, OPEN_SECONDS - (time.monotonic() - started)))  # the program's age
        if program.poll() is not None:
            print(f"pakrun ended with {program.returncode}")
            return 1
        # Ctrl+S on an untitled script asks for its name; the port dialog comes from the Run menu.
        expect_dialog(session, program.pid, main, ["ctrl+s"], "Save As")
        expect_dialog(session, program.pid, main, ["alt+r", "p"], "Pakrun")
        program.kill()
        program.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
