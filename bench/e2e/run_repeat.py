#!/usr/bin/python3
"""Benchmarks of >REPEAT in pakrun-cli on a pseudo-terminal echo (bench_e2e echo):
(a) the time of a pass of >REPEAT 100000 around >SEND[0] / >RECEIVE[1] against the same
100,000 pairs written out (target: within 5%); (b) the peak memory of those 100,000 passes
against 1,000 (target: within 10%), the log written to a file as a long run writes it.
Every figure is given as the minimum and the median over the rounds (on a busy machine the
minimum is the steadier one); the contenders take turns within each round.

  run_repeat.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import PACKET, arguments, measure, median, minimum, player, rounds, write_script  # noqa: E402

FEW_PASSES = 1_000
MANY_PASSES = 100_000


def script(work, name, body):
    return write_script(os.path.join(work, name), ["#Pakrun", f"$[0] {PACKET}", f"$[1] {PACKET}", ">START"] + body + [">END"])


def repeated(count):
    return [f">REPEAT {count}", ">SEND[0]", ">RECEIVE[1]", ">NEXT"]


def ratios(numerators, denominators):
    """The ratio of each round's figures, and of the two minimums."""
    per_round = [a / b for a, b in zip(numerators, denominators)]
    return minimum(numerators) / minimum(denominators), median(per_round)


def main():
    args = arguments(__doc__)
    player_path = player(args)
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "run.log")

        def run(passes, path):
            return measure(player_path, ["echo", str(passes * 8)], [args.cli, "--device", "{dev}", "--log", log, path])

        written = script(work, "written.txt", [">SEND[0]", ">RECEIVE[1]"] * MANY_PASSES)
        many = script(work, "many.txt", repeated(MANY_PASSES))
        few = script(work, "few.txt", repeated(FEW_PASSES))
        r = rounds(args.runs, {
            "written": lambda: run(MANY_PASSES, written),
            "many": lambda: run(MANY_PASSES, many),
            "few": lambda: run(FEW_PASSES, few),
        })
        failed = sum(1 for results in r.values() for x in results if x.get("exit", 0) != 0)

        print(f"== (a) {MANY_PASSES:,} x >SEND / >RECEIVE[n] on a pty echo ({args.runs} rounds)")
        print(f"  {'':<30} {'min':>10} {'median':>10}   us/pass (min / median)")
        for key, suffix, target in (("seconds", "", " (target <= 1.05)"),
                                    # The program's own processor time, which a busy machine
                                    # disturbs less than the time on the clock.
                                    ("cpu", ", CPU", "")):
            for name, label in (("written", "written out"), ("many", f">REPEAT {MANY_PASSES}")):
                figures = [x[key] for x in r[name]]
                print(f"  {label + suffix:<30} {minimum(figures):8.3f} s {median(figures):8.3f} s"
                      f"   {minimum(figures) / MANY_PASSES * 1e6:.1f} / {median(figures) / MANY_PASSES * 1e6:.1f}")
            by_min, by_median = ratios([x[key] for x in r["many"]], [x[key] for x in r["written"]])
            print(f"  >REPEAT / written out{suffix}: {by_min:.3f} (minimums), {by_median:.3f} (median of the rounds){target}")

        print(f"== (b) Peak memory (maximum RSS, {args.runs} rounds)")
        for name, label in (("few", f">REPEAT {FEW_PASSES:,}"), ("many", f">REPEAT {MANY_PASSES:,}"),
                            ("written", f"{MANY_PASSES:,} pairs written out")):
            rss = [x["rss"] for x in r[name]]
            print(f"  {label:<30} {minimum(rss):8.1f} MB {median(rss):8.1f} MB")
        by_min, by_median = ratios([x["rss"] for x in r["many"]], [x["rss"] for x in r["few"]])
        print(f"  >REPEAT {MANY_PASSES:,} / {FEW_PASSES:,}: {100 * (by_min - 1):+.1f}% (minimums), "
              f"{100 * (by_median - 1):+.1f}% (median of the rounds) (target <= +10%)")
        if failed:
            print(f"  {failed} run(s) did not end with exit 0: the figures above are not to be trusted")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
