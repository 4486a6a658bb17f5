#!/usr/bin/python3
"""The desktop program's run against pakrun-cli's, side by side on the same pty device player:
(a) >RECEIVE 16000000 from a flooding pty, (b) 2,000 x >SEND[0] / >RECEIVE[1] against an echo.
The GUI runs offscreen (bench_gui_run: File>Open, Run, quit when the run has let its lock go)
and keeps its log as the program does; pakrun-cli writes its log with --log. Every figure is
the median over the rounds; the contenders take turns within each round.

  run_gui.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import FLOOD_BYTES, ROUND_TRIPS, measure, median, rounds, write_scripts  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    player = os.path.join(args.bench_dir, "bench_e2e")
    gui = os.path.join(args.bench_dir, "bench_gui_run")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    with tempfile.TemporaryDirectory() as work:
        scripts = write_scripts(work)
        log = os.path.join(work, "flood.log")
        flood = ["flood", str(FLOOD_BYTES)]
        echo = ["echo", str(ROUND_TRIPS * 8)]

        r = rounds(args.runs, {
            "cli": lambda: measure(player, flood, [args.cli, "--device", "{dev}", "--log", log, scripts["flood"]]),
            "gui": lambda: measure(player, flood, [gui, "{dev}", scripts["flood"]], env),
        })
        mb = FLOOD_BYTES / 1e6
        print(f"== (a) Receive throughput: >RECEIVE {FLOOD_BYTES:,} from a pty writer (median of {args.runs})")
        for name, label in (("cli", "pakrun-cli (--log file, stdout)"), ("gui", "pakrun (Run command, offscreen)")):
            seconds = median([x["seconds"] for x in r[name]])
            cpu = median([x["cpu"] for x in r[name]])
            bad = sum(1 for x in r[name] if x.get("exit", 0) != 0)
            print(f"  {label:<40} {seconds:8.3f} s {mb / seconds:8.1f} MB/s  (process CPU {cpu:.3f} s"
                  f"{f', {bad} failed' if bad else ''})")
        print()

        r = rounds(args.runs, {
            "cli": lambda: measure(player, echo, [args.cli, "--device", "{dev}", scripts["roundtrip"]]),
            "gui": lambda: measure(player, echo, [gui, "{dev}", scripts["roundtrip"]], env),
        })
        print(f"== (b) Round trip: {ROUND_TRIPS:,} x 8-byte packet to an echo and back (median of {args.runs})")
        for name, label in (("cli", "pakrun-cli"), ("gui", "pakrun (Run command, offscreen)")):
            seconds = median([x["seconds"] for x in r[name]])
            cpu = median([x["cpu"] for x in r[name]])
            bad = sum(1 for x in r[name] if x.get("exit", 0) != 0)
            print(f"  {label:<40} {seconds:8.3f} s {seconds / ROUND_TRIPS * 1e6:8.1f} us/round trip"
                  f"  (process CPU {cpu:.3f} s{f', {bad} failed' if bad else ''})")


if __name__ == "__main__":
    main()
