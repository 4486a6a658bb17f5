#!/usr/bin/python3
"""What the traffic pane costs a run of the desktop program: the same runs with the pane shown
and hidden, on the same pty device player, taking turns within each round:
(a) >RECEIVE 16000000 from a flooding pty, (b) 2,000 x >SEND[0] / >RECEIVE[1] against an echo.
The GUI runs offscreen (bench_gui_run, with --traffic-pane for the shown case). Prints the
minimum and the median over the rounds.

  run_traffic.py --bench-dir BUILD/bench [--runs N]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import FLOOD_BYTES, ROUND_TRIPS, measure, median, rounds, write_scripts  # noqa: E402

CASES = (("hidden", "traffic pane hidden", []), ("shown", "traffic pane shown", ["--traffic-pane"]))


def report(results, unit):
    for name, label, _ in CASES:
        seconds = [x["seconds"] for x in results[name]]
        cpu = median([x["cpu"] for x in results[name]])
        bad = sum(1 for x in results[name] if x.get("exit", 0) != 0)
        print(f"  {label:<22} min {min(seconds):7.3f} s  median {median(seconds):7.3f} s  {unit(median(seconds))}"
              f"  (process CPU median {cpu:.3f} s{f', {bad} failed' if bad else ''})")
    ratio = median([s["seconds"] / h["seconds"] for s, h in zip(results["shown"], results["hidden"])])
    print(f"  shown / hidden, median of the rounds: {ratio:.3f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    player = os.path.join(args.bench_dir, "bench_e2e")
    gui = os.path.join(args.bench_dir, "bench_gui_run")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    with tempfile.TemporaryDirectory() as work:
        scripts = write_scripts(work)

        def contenders(mode_args, script):
            return {name: (lambda extra=extra: measure(player, mode_args, [gui, "{dev}", script] + extra, env))
                    for name, _, extra in CASES}

        r = rounds(args.runs, contenders(["flood", str(FLOOD_BYTES)], scripts["flood"]))
        print(f"== (a) Receive throughput of pakrun: >RECEIVE {FLOOD_BYTES:,} from a pty writer ({args.runs} rounds)")
        report(r, lambda s: f"{FLOOD_BYTES / 1e6 / s:7.1f} MB/s")
        print()

        r = rounds(args.runs, contenders(["echo", str(ROUND_TRIPS * 8)], scripts["roundtrip"]))
        print(f"== (b) Round trip in pakrun: {ROUND_TRIPS:,} x 8-byte packet to an echo and back ({args.runs} rounds)")
        report(r, lambda s: f"{s / ROUND_TRIPS * 1e6:7.1f} us/round trip")


if __name__ == "__main__":
    main()
