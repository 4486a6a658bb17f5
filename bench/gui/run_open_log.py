#!/usr/bin/python3
"""What opening a large result log costs the desktop program: a log of about 30 MB written by
pakrun-cli from a flooding pty device is opened with bench_open_log (offscreen), in Japanese
and in English, taking turns within each round. Every figure is the minimum and the median
over the rounds.

  run_open_log.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import arguments, median, minimum, player, rounds, write_script  # noqa: E402

# Received bytes that give a log of about 30 MB (about five log bytes per byte received).
FLOOD_BYTES = 6_170_000
FIGURES = (("open_s", "open to a painted window", "s"), ("end_ms", "Ctrl+End", "ms"),
           ("home_ms", "Ctrl+Home", "ms"), ("held_mb", "memory held after the open", "MiB"),
           ("peak_mb", "memory at the peak", "MiB"))


def write_log(args, work):
    """A log of a flood, as pakrun-cli keeps it."""
    script = write_script(os.path.join(work, "flood.txt"), ["#Pakrun", "$[0] 54H", "$[1] 41H", ">START", ">SEND[0]",
                                                           f">RECEIVE {FLOOD_BYTES}", ">SEND[1]", ">END"])
    log = os.path.join(work, "flood.log")
    subprocess.run([player(args), "flood", str(FLOOD_BYTES), "--", args.cli, "--device", "{dev}", "--log", log, script],
                   capture_output=True, check=True)
    return log


def open_log(args, log, lang):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", PAKRUN_LANG=lang)
    out = subprocess.run([os.path.join(args.bench_dir, "bench_open_log"), log], capture_output=True, text=True,
                         env=env, check=True).stdout
    return {key: float(value) for key, value in (item.split("=", 1) for item in out.split())}


def main():
    args = arguments(__doc__)
    with tempfile.TemporaryDirectory() as work:
        log = write_log(args, work)
        size_mb = os.path.getsize(log) / 1e6
        results = rounds(args.runs, {lang: (lambda lang=lang: open_log(args, log, lang)) for lang in ("ja", "en")})
    print(f"== Opening a {size_mb:.1f} MB log ({args.runs} rounds): min / median")
    for lang, runs in results.items():
        print(f"  {lang}")
        for key, label, unit in FIGURES:
            values = [r[key] for r in runs]
            extra = ""
            if unit == "MiB":
                extra = f"  ({minimum(values) * 1.048576 / size_mb:.2f}x / {median(values) * 1.048576 / size_mb:.2f}x the file)"
            print(f"    {label:<28} {minimum(values):8.2f} / {median(values):8.2f} {unit}{extra}")


if __name__ == "__main__":
    main()
