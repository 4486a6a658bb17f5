#!/usr/bin/python3
"""Benchmarks of >REPEAT in pakrun-cli on a pseudo-terminal echo (bench_e2e echo):
(a) the time of a pass of >REPEAT N around >SEND[0] / >RECEIVE[1] against the same N pairs
written out (target: within 5%); (b) the peak memory of 100,000 passes against 1,000
(target: within 10%), the log written to a file as a long run writes it.

  run_repeat.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import PACKET, arguments, measure, median, player, rounds, write_script  # noqa: E402

PASSES = 20_000
FEW_PASSES = 1_000
MANY_PASSES = 100_000


def script(work, name, body):
    return write_script(os.path.join(work, name), ["#Pakrun", f"$[0] {PACKET}", f"$[1] {PACKET}", ">START"] + body + [">END"])


def repeated(count):
    return [f">REPEAT {count}", ">SEND[0]", ">RECEIVE[1]", ">NEXT"]


def main():
    args = arguments(__doc__)
    player_path = player(args)
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "run.log")
        written = script(work, "written.txt", [">SEND[0]", ">RECEIVE[1]"] * PASSES)
        loop = script(work, "repeat.txt", repeated(PASSES))
        echo = ["echo", str(PASSES * 8)]
        r = rounds(args.runs, {
            "written": lambda: measure(player_path, echo, [args.cli, "--device", "{dev}", "--log", log, written]),
            "repeat": lambda: measure(player_path, echo, [args.cli, "--device", "{dev}", "--log", log, loop]),
        })
        ratio = median([a["seconds"] / b["seconds"] for a, b in zip(r["repeat"], r["written"])])
        print(f"== (a) {PASSES:,} x >SEND / >RECEIVE[n] (median of {args.runs})")
        for name, label in (("written", "written out"), ("repeat", f">REPEAT {PASSES}")):
            seconds = median([x["seconds"] for x in r[name]])
            print(f"  {label:<30} {seconds:8.3f} s {seconds / PASSES * 1e6:8.1f} us/pass")
        print(f"  >REPEAT / written out: {ratio:.3f} (target <= 1.05)")

        few = script(work, "few.txt", repeated(FEW_PASSES))
        many = script(work, "many.txt", repeated(MANY_PASSES))
        r = rounds(args.runs, {
            "few": lambda: measure(player_path, ["echo", str(FEW_PASSES * 8)], [args.cli, "--device", "{dev}", "--log", log, few]),
            "many": lambda: measure(player_path, ["echo", str(MANY_PASSES * 8)], [args.cli, "--device", "{dev}", "--log", log, many]),
        })
        few_rss = median([x["rss"] for x in r["few"]])
        many_rss = median([x["rss"] for x in r["many"]])
        print(f"== (b) Peak memory (maximum RSS, median of {args.runs})")
        print(f"  {f'>REPEAT {FEW_PASSES:,}':<30} {few_rss:8.1f} MB")
        print(f"  {f'>REPEAT {MANY_PASSES:,}':<30} {many_rss:8.1f} MB  {100 * (many_rss / few_rss - 1):+5.1f}% (target <= +10%)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
