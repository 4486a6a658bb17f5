#!/usr/bin/env python3
"""The desktop program playing a device on pty://LINK leaves no link behind when a signal
ends it: the real program on a real X display (Xvfb, openbox), port 1 mapped to pty://LINK,
a simulator script run with F5 that waits for a request that never comes; then SIGINT,
SIGTERM or SIGHUP. Each ends the program as that signal does, and the link is gone.

Usage: desktop_pty_signals_test.py PAKRUN   (exit 0 passed, 1 failed, 77 skipped: a tool is missing)
"""

import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
import x11session  # noqa: E402

SIMULATOR = "\r\n".join(["#Pakrun", '$[0] 02H,"PING",03H', '$[1] 02H,"PONG",03H', ">START",
                         ">RECEIVE[0]", ">SEND[1]", ">END"]) + "\r\n"


def end_by_signal(session, pakrun, script, link, number):
    """Starts the program on script, runs it, and ends the program with signal number once
    the link is there; the failures seen."""
    program = session.start([pakrun, script], PAKRUN_LANG="en")
    try:
        main = session.main_window(program, r"^Pakrun - sim\.txt")
        session.keys(main, "F5")
        x11session.wait_until(lambda: os.path.islink(link), x11session.STEP_BOUND, "the link of the pty:// run")
        target = os.readlink(link)
        if not target.startswith("/dev/pts/"):
            return [f"the link points at {target}"]
        os.kill(program.pid, number)
        program.wait(timeout=x11session.STEP_BOUND)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    failures = []
    if program.returncode != -number:
        failures.append(f"ended with {program.returncode}, not by the signal")
    if os.path.lexists(link):
        failures.append(f"{link} is left behind")
        os.unlink(link)
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    missing = x11session.missing_tools()
    if missing:
        print(f"skipped: not installed: {', '.join(missing)}")
        return 77
    pakrun = sys.argv[1]
    failures = []
    with x11session.X11Session() as session:
        link = os.path.join(session.home, "board")
        script = os.path.join(session.home, "sim.txt")
        with open(script, "w", newline="") as f:
            f.write(SIMULATOR)
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "Pakrun")
        os.makedirs(config)
        with open(os.path.join(config, "Pakrun.conf"), "w") as f:
            f.write(f"[Ports]\nCOM1=pty://{link}\n")
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            seen = end_by_signal(session, pakrun, script, link, number)
            failures += [f"{number.name}: {failure}" for failure in seen]
            print(f"{number.name}: {'; '.join(seen) if seen else 'the program ended and removed its link'}")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
