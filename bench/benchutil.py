"""What the end-to-end benchmarks share: their arguments, the scripts they write, a run under
the pty device player (bench_e2e) and the rounds in which the contenders take turns.

A benchmark script puts this folder on its path and imports it:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import benchutil
"""
import argparse
import os
import statistics
import subprocess

ROUND_TRIPS = 2000
PACKET = "02H,10H,20H,30H,40H,50H,60H,03H"


def arguments(description):
    """The arguments every benchmark takes: --bench-dir BUILD/bench, --cli BUILD/src/cli/pakrun-cli
    and --runs N (the rounds, 5 unless given)."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--runs", type=int, default=5)
    return parser.parse_args()


def write_script(path, lines):
    """Writes a script in the form the editor saves (CR LF); returns its path."""
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    return path


def round_trip_lines(count, setting=None):
    """A script of count x >SEND[0] / >RECEIVE[1] of PACKET."""
    head = ["#Pakrun"] + ([f'$Setting "{setting}"'] if setting else []) + [f"$[0] {PACKET}", f"$[1] {PACKET}", ">START"]
    return head + [">SEND[0]", ">RECEIVE[1]"] * count + [">END"]


def player(args):
    """The pty device player of the bench build."""
    return os.path.join(args.bench_dir, "bench_e2e")


def measure(bench_e2e, mode_args, command, env=None):
    """One run under the pty device player; returns its figures as a dict of floats
    (seconds, cpu, rss, wall, exit)."""
    out = subprocess.run([bench_e2e] + mode_args + ["--"] + command, capture_output=True, text=True,
                         env=env, check=False).stdout
    fields = dict(item.split("=", 1) for item in out.split())
    return {key: float(value) for key, value in fields.items() if key != "mode"}


def gui_setup(args):
    """The pty device player, the desktop program's bench runner (bench_gui_run) and the
    environment that runs it on the offscreen platform."""
    return player(args), os.path.join(args.bench_dir, "bench_gui_run"), dict(os.environ, QT_QPA_PLATFORM="offscreen")


def report(title, results, labels, per, width=40):
    """Prints each contender's minimum and median seconds, with per(seconds) beside each, its
    median process CPU and how many of its runs failed; labels are (name, label) pairs."""
    print(title)
    print(f"  {'':<{width}} {'min':>9} {'median':>9}")
    for name, label in labels:
        seconds = [x["seconds"] for x in results[name]]
        cpu = median([x["cpu"] for x in results[name]])
        bad = sum(1 for x in results[name] if x.get("exit", 0) != 0)
        fastest, typical = minimum(seconds), median(seconds)
        print(f"  {label:<{width}} {fastest:7.3f} s {typical:7.3f} s  {per(fastest)} / {per(typical)}"
              f"  (process CPU {cpu:.3f} s median{f', {bad} failed' if bad else ''})")


def rounds(runs, contenders):
    """Runs every contender once per round, in turn, so that a change of load on the machine
    hits them alike; returns for each its list of results."""
    results = {name: [] for name in contenders}
    for _ in range(runs):
        for name, run in contenders.items():
            results[name].append(run())
    return results


def median(values):
    return statistics.median(values) if values else float("nan")


def minimum(values):
    return min(values) if values else float("nan")
