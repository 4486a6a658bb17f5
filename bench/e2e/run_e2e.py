#!/usr/bin/python3
"""Runs the end-to-end benchmarks of pakrun-cli against plain C and python3-serial and prints
the figures side by side. The contenders of one figure run in turn within each round, so a
change of load on the machine hits them alike; every figure is the median over the rounds,
and every ratio the median of the ratios of the rounds.

  run_e2e.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import ROUND_TRIPS, arguments, measure, median, player, round_trip_lines, rounds, write_script  # noqa: E402

FLOOD_BYTES = 16_000_000
BIG_RECEIVE_BYTES = 64_000_000
MANY_ROUND_TRIPS = 20000
WAIT_SECONDS = 3


def write_scripts(work):
    """The scripts of the runs."""
    def script(name, lines):
        return write_script(os.path.join(work, name), lines)

    return {
        # 'T' starts the device's flood; 'A' tells it that everything has arrived.
        "flood": script("flood.txt", ["#Pakrun", "$[0] 54H", "$[1] 41H", ">START", ">SEND[0]",
                                      f">RECEIVE {FLOOD_BYTES}", ">SEND[1]", ">END"]),
        "big": script("big.txt", ["#Pakrun", "$[0] 54H", "$[1] 41H", ">START", ">SEND[0]",
                                  f">RECEIVE {BIG_RECEIVE_BYTES}", ">SEND[1]", ">END"]),
        "roundtrip": script("roundtrip.txt", round_trip_lines(ROUND_TRIPS)),
        "many": script("many.txt", round_trip_lines(MANY_ROUND_TRIPS)),
        "base": script("idle_base.txt", ["#Pakrun", ">START", ">END"]),
        "wait": script("idle_wait.txt", ["#Pakrun", ">START", f">WAIT {WAIT_SECONDS * 1000}", ">END"]),
        "recv": script("idle_recv.txt", ["#Pakrun", ">START", ">RECEIVE 1", ">END"]),
    }


class BusyCore:
    """Keeps one core busy with a spinning shell while the with block runs. An idle machine
    lets a process that blocks wait long for its processor to wake up again; a busy one
    shows the cost of the work done per round trip instead."""

    def __enter__(self):
        self.proc = subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"])
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()


def print_round_trips(r):
    for name, label in (("c", "C write/poll/read"), ("py", "python3-serial"), ("ours", "pakrun-cli")):
        seconds = median([x["seconds"] for x in r[name]])
        cpu = median([x["cpu"] for x in r[name]])
        print(f"  {label:<46} {seconds:8.3f} s {seconds / ROUND_TRIPS * 1e6:8.1f} us/round trip"
              f"  (process CPU {cpu:.3f} s)")
    vs_c = median([a["seconds"] / b["seconds"] for a, b in zip(r["ours"], r["c"])])
    vs_py = median([a["seconds"] / b["seconds"] for a, b in zip(r["ours"], r["py"])])
    print(f"  pakrun-cli / C: {vs_c:.2f}x (target <= 1.3x); pakrun-cli / python3-serial: {vs_py:.2f}x (target <= 1x)")


def main():
    args = arguments(__doc__)
    bench = args.bench_dir
    player_path = player(args)
    cli = args.cli
    here = os.path.dirname(os.path.abspath(__file__))
    huge_env = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.hugetlb=1")

    with tempfile.TemporaryDirectory() as work:
        scripts = write_scripts(work)
        log = os.path.join(work, "flood.log")
        flood = ["flood", str(FLOOD_BYTES)]
        echo = ["echo", str(ROUND_TRIPS * 8)]

        print(f"== (a) Receive throughput: {FLOOD_BYTES:,} bytes from a pty writer, log written "
              f"(median of {args.runs})")
        r = rounds(args.runs, {
            "c": lambda: measure(player_path, flood, [os.path.join(bench, "bench_c_reader"), "{dev}", str(FLOOD_BYTES)]),
            "ours": lambda: measure(player_path, flood, [cli, "--device", "{dev}", "--log", log, scripts["flood"]]),
            "huge": lambda: measure(player_path, flood, [cli, "--device", "{dev}", "--log", log, scripts["flood"]],
                                    huge_env),
        })
        c = median([x["seconds"] for x in r["c"]])
        ours = median([x["seconds"] for x in r["ours"]])
        huge = median([x["seconds"] for x in r["huge"]])
        share = median([a["seconds"] / b["seconds"] for a, b in zip(r["c"], r["ours"])])
        share_huge = median([a["seconds"] / b["seconds"] for a, b in zip(r["c"], r["huge"])])
        mb = FLOOD_BYTES / 1e6
        print(f"  {'C read loop':<46} {c:8.3f} s {mb / c:8.1f} MB/s")
        print(f"  {'pakrun-cli (receive, --log file, stdout)':<46} {ours:8.3f} s {mb / ours:8.1f} MB/s"
              f"  {100 * share:5.1f}% of C (target >= 30%)")
        print(f"  {'  same, malloc on huge pages (glibc tunable)':<46} {huge:8.3f} s {mb / huge:8.1f} MB/s"
              f"  {100 * share_huge:5.1f}% of C")
        print(f"  {'  pakrun-cli whole process (start, run, save)':<46} "
              f"{median([x['wall'] for x in r['ours']]):8.3f} s")
        print()

        contenders = {
            "c": lambda: measure(player_path, echo, [os.path.join(bench, "bench_c_roundtrip"), "{dev}", str(ROUND_TRIPS)]),
            "ours": lambda: measure(player_path, echo, [cli, "--device", "{dev}", scripts["roundtrip"]]),
            "py": lambda: measure(player_path, echo, ["/usr/bin/python3", os.path.join(here, "roundtrip.py"), "{dev}",
                                                 str(ROUND_TRIPS)]),
        }
        print(f"== (b) Round trip: {ROUND_TRIPS:,} x 8-byte packet to an echo and back (median of {args.runs})")
        print_round_trips(rounds(args.runs, contenders))
        print("  the same with one core kept busy by another process:")
        with BusyCore():
            print_round_trips(rounds(args.runs, contenders))
        print()

        print(f"== (c) CPU of pakrun-cli while it waits {WAIT_SECONDS} s (median of {args.runs}, start-up subtracted)")
        r = rounds(args.runs, {
            "base": lambda: measure(player_path, ["silent"], [cli, "--device", "{dev}", scripts["base"]]),
            "wait": lambda: measure(player_path, ["silent"], [cli, "--device", "{dev}", scripts["wait"]]),
            "recv": lambda: measure(player_path, ["silent"], [cli, "--device", "{dev}", "--timeout", str(WAIT_SECONDS),
                                                         scripts["recv"]]),
        })
        base = median([x["cpu"] for x in r["base"]])
        print(f"  {'start-up and end (>START, >END)':<46} {base:8.3f} s CPU")
        for name, label in (("wait", f">WAIT {WAIT_SECONDS * 1000}"), ("recv", ">RECEIVE 1 on a silent line")):
            cpu = median([x["cpu"] - b["cpu"] for x, b in zip(r[name], r["base"])])
            print(f"  {label:<46} {cpu:8.3f} s CPU {100 * cpu / WAIT_SECONDS:6.2f}% of a core (target < 2%)")
        print()

        print(f"== (d) Peak memory of pakrun-cli (maximum RSS, median of {args.runs})")
        big_mb = BIG_RECEIVE_BYTES / 1e6
        r = rounds(args.runs, {
            "big": lambda: measure(player_path, ["flood", str(BIG_RECEIVE_BYTES)],
                                   [cli, "--device", "{dev}", "--log", log, scripts["big"]]),
            "few": lambda: measure(player_path, echo, [cli, "--device", "{dev}", "--log", log, scripts["roundtrip"]]),
            "many": lambda: measure(player_path, ["echo", str(MANY_ROUND_TRIPS * 8)],
                                    [cli, "--device", "{dev}", "--log", log, scripts["many"]]),
        })
        big = median([x["rss"] for x in r["big"]])
        print(f"  {f'>RECEIVE {BIG_RECEIVE_BYTES:,}, --log file':<46} {big:8.1f} MB = {big / big_mb:4.2f} x the bytes"
              f"  (target <= {1.5 * big_mb + 40:.0f} MB)")
        few = median([x["rss"] for x in r["few"]])
        many = median([x["rss"] for x in r["many"]])
        text_mb = (os.path.getsize(scripts["many"]) - os.path.getsize(scripts["roundtrip"])) / 1e6
        print(f"  {f'{ROUND_TRIPS:,} x >SEND / >RECEIVE[n]':<46} {few:8.1f} MB")
        print(f"  {f'{MANY_ROUND_TRIPS:,} x >SEND / >RECEIVE[n]':<46} {many:8.1f} MB  (+{many - few:.1f} MB; "
              f"the longer script text is {text_mb:.1f} MB; target: no more than that)")
        print()

        print(f"== (e) Peak memory of pakrun-cli with a report against without (maximum RSS, median of {args.runs})")
        xml = os.path.join(work, "report.xml")
        js = os.path.join(work, "report.json")
        many_echo = ["echo", str(MANY_ROUND_TRIPS * 8)]
        for label, mode, script in ((f"{FLOOD_BYTES:,}-byte round trip", flood, scripts["flood"]),
                                    (f"{MANY_ROUND_TRIPS:,} round trips", many_echo, scripts["many"])):
            r = rounds(args.runs, {
                kind: (lambda extra: lambda: measure(player_path, mode, [cli, "--device", "{dev}", "--log", log] + extra
                                                     + [script]))(extra)
                for kind, extra in (("none", []), ("xml", ["--report", xml]), ("json", ["--report", js]))
            })
            none = median([x["rss"] for x in r["none"]])
            print(f"  {label + ', --log file':<46} {none:8.1f} MB")
            for kind, name in (("xml", "JUnit XML"), ("json", "JSON")):
                rss = median([x["rss"] for x in r[kind]])
                print(f"  {'  and --report ' + name:<46} {rss:8.1f} MB  {100 * (rss / none - 1):+5.1f}% (target <= +10%)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
