#!/usr/bin/python3
"""The desktop program's run against pakrun-cli's, side by side on the same pty device player:
(a) >RECEIVE 16000000 from a flooding pty, (b) 2,000 x >SEND[0] / >RECEIVE[1] against an echo.
The GUI runs offscreen (bench_gui_run: File>Open, Run, quit when the run has let its lock go)
and keeps its log as the program does; pakrun-cli writes its log with --log. Every figure is
given as the minimum and the median over the rounds (on a busy machine the minimum is the
steadier one); the contenders take turns within each round.

  run_gui.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import ROUND_TRIPS, arguments, gui_setup, measure, report, rounds  # noqa: E402
from run_e2e import FLOOD_BYTES, write_scripts  # noqa: E402


def main():
    args = arguments(__doc__)
    player_path, gui, env = gui_setup(args)

    with tempfile.TemporaryDirectory() as work:
        scripts = write_scripts(work)
        log = os.path.join(work, "flood.log")
        flood = ["flood", str(FLOOD_BYTES)]
        echo = ["echo", str(ROUND_TRIPS * 8)]

        r = rounds(args.runs, {
            "cli": lambda: measure(player_path, flood, [args.cli, "--device", "{dev}", "--log", log, scripts["flood"]]),
            "gui": lambda: measure(player_path, flood, [gui, "{dev}", scripts["flood"]], env),
        })
        mb = FLOOD_BYTES / 1e6
        report(f"== (a) Receive throughput: >RECEIVE {FLOOD_BYTES:,} from a pty writer ({args.runs} rounds)", r,
               (("cli", "pakrun-cli (--log file, stdout)"), ("gui", "pakrun (Run command, offscreen)")),
               lambda seconds: f"{mb / seconds:.1f} MB/s")
        print()

        r = rounds(args.runs, {
            "cli": lambda: measure(player_path, echo, [args.cli, "--device", "{dev}", scripts["roundtrip"]]),
            "gui": lambda: measure(player_path, echo, [gui, "{dev}", scripts["roundtrip"]], env),
        })
        report(f"== (b) Round trip: {ROUND_TRIPS:,} x 8-byte packet to an echo and back ({args.runs} rounds)", r,
               (("cli", "pakrun-cli"), ("gui", "pakrun (Run command, offscreen)")),
               lambda seconds: f"{seconds / ROUND_TRIPS * 1e6:.1f} us/round trip")


if __name__ == "__main__":
    main()
