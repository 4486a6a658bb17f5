#!/usr/bin/python3
"""What the traffic pane costs a run of the desktop program: the same runs with the pane shown
and hidden, on the same pty device player, taking turns within each round:
(a) >RECEIVE 16000000 from a flooding pty, (b) 2,000 x >SEND[0] / >RECEIVE[1] against an echo.
The GUI runs offscreen (bench_gui_run, with --traffic-pane for the shown case). Every figure
is given as the minimum and the median over the rounds.

  run_traffic.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import ROUND_TRIPS, arguments, gui_setup, measure, median, report, rounds  # noqa: E402
from run_e2e import FLOOD_BYTES, write_scripts  # noqa: E402

CASES = (("hidden", "traffic pane hidden", []), ("shown", "traffic pane shown", ["--traffic-pane"]))


def report_cases(title, results, per):
    """Prints each case's figures and the median of the rounds' shown/hidden ratios."""
    report(title, results, [(name, label) for name, label, _ in CASES], per, width=22)
    ratio = median([s["seconds"] / h["seconds"] for s, h in zip(results["shown"], results["hidden"])])
    print(f"  shown / hidden, median of the rounds: {ratio:.3f}")


def main():
    args = arguments(__doc__)
    player_path, gui, env = gui_setup(args)

    with tempfile.TemporaryDirectory() as work:
        scripts = write_scripts(work)

        def contenders(mode_args, script):
            return {name: (lambda extra=extra: measure(player_path, mode_args, [gui, "{dev}", script] + extra, env))
                    for name, _, extra in CASES}

        r = rounds(args.runs, contenders(["flood", str(FLOOD_BYTES)], scripts["flood"]))
        report_cases(f"== (a) Receive throughput of pakrun: >RECEIVE {FLOOD_BYTES:,} from a pty writer ({args.runs} rounds)",
                     r, lambda s: f"{FLOOD_BYTES / 1e6 / s:6.1f} MB/s")
        print()
        r = rounds(args.runs, contenders(["echo", str(ROUND_TRIPS * 8)], scripts["roundtrip"]))
        report_cases(f"== (b) Round trip in pakrun: {ROUND_TRIPS:,} x 8-byte packet to an echo and back ({args.runs} rounds)",
                     r, lambda s: f"{s / ROUND_TRIPS * 1e6:6.1f} us")


if __name__ == "__main__":
    main()
