#!/usr/bin/python3
"""Pakrun as the device: a tester against a pty:// simulator played by pakrun-cli, against a
plain C echo on a pseudo-terminal of its own. 2,000 round trips of an 8-byte packet, each
tester (pakrun-cli and the C write/poll/read loop) against each device, in turn within each
round; the table gives the minimum and the median over the rounds. The simulator's added
time per round trip is its round trip less the C echo's, for the same tester; the device's
processor time per round trip (start-up included) shows its work apart from the machine's
load.

  run_sim.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import PACKET, ROUND_TRIPS, arguments, median, round_trip_lines, write_script  # noqa: E402


def start_device(command, link):
    """Starts a device that links its pty at link; waits until it says where it is."""
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    line = proc.stderr.readline().decode()
    if not line.startswith("pty: ") or not os.path.islink(link):
        proc.kill()
        raise RuntimeError(f"{command[0]} did not start its pty: {line!r}")
    return proc


def stop_device(proc):
    """Ends the device; the processor time it used, start-up included."""
    os.kill(proc.pid, signal.SIGTERM)  # not yet waited for: a simulator that ended is a zombie still
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    proc.stderr.close()
    return usage.ru_utime + usage.ru_stime


def time_tester(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.decode()}")
    return seconds


def main():
    args = arguments(__doc__)
    with tempfile.TemporaryDirectory() as work:
        link = os.path.join(work, "board")
        tester = write_script(os.path.join(work, "tester.txt"), round_trip_lines(ROUND_TRIPS))
        simulator = write_script(os.path.join(work, "simulator.txt"), ["#Pakrun", f"$[0] {PACKET}", ">START"]
                                 + [">RECEIVE[0]", ">SEND[0]"] * ROUND_TRIPS + [">END"])
        devices = {
            "C echo": [os.path.join(args.bench_dir, "bench_c_pty_echo"), link],
            "pakrun-cli pty://": [args.cli, "--device", f"pty://{link}", simulator],
        }
        testers = {
            "C write/poll/read": [os.path.join(args.bench_dir, "bench_c_roundtrip"), link, str(ROUND_TRIPS)],
            "pakrun-cli": [args.cli, "--device", link, tester],
        }
        results = {(t, d): [] for t in testers for d in devices}
        cpu = {(t, d): [] for t in testers for d in devices}
        for _ in range(args.runs):
            for t, tester_command in testers.items():
                for d, device_command in devices.items():
                    device = start_device(device_command, link)
                    try:
                        results[(t, d)].append(time_tester(tester_command))
                    finally:
                        cpu[(t, d)].append(stop_device(device))
    print(f"== Pakrun as the device: {ROUND_TRIPS:,} x 8-byte round trips on a pty ({args.runs} rounds)")
    print(f"  {'per round trip (us)':50s} {'min':>7s} {'median':>7s}")
    for (t, d), seconds in results.items():
        c = median(cpu[(t, d)])
        print(f"  {t + ' against ' + d:50s} {min(seconds) / ROUND_TRIPS * 1e6:7.1f} {median(seconds) / ROUND_TRIPS * 1e6:7.1f}"
              f"  (device CPU {c / ROUND_TRIPS * 1e6:.1f} us/round trip, median)")
    for t in testers:
        ours, base = results[(t, "pakrun-cli pty://")], results[(t, "C echo")]
        ratios = [a / b for a, b in zip(ours, base)]
        added = [(a - b) / ROUND_TRIPS * 1e6 for a, b in zip(ours, base)]
        print(f"  tester {t}: simulator / C echo {median(ratios):.2f}x median, {min(ours) / min(base):.2f}x of the"
              f" minimums (target <= 1.5x); the simulator adds {median(added):.1f} us per round trip (median),"
              f" {(min(ours) - min(base)) / ROUND_TRIPS * 1e6:.1f} us between the minimums")

if __name__ == "__main__":
    main()
