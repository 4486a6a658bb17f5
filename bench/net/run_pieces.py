#!/usr/bin/python3
"""A reply in two pieces over ser2net: the device on a pseudo-terminal answers each 8-byte
packet with its first 4 bytes, then after 5 ms the last 4. ser2net (without chardelay) sends
each piece as it comes, and holds a small packet while its last one is unacknowledged
(Nagle's rule, its default), so the second piece waits for the client's acknowledgement of
the first. pakrun-cli on socket:// and rfc2217:// runs 20 round trips with $LogTime; the
figure is when the reply's last byte came after the send (ms, from the log), the first round
trip apart: 5 ms when the client acknowledges at once, some 45 ms when it waits the
system's delay.

  run_pieces.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchutil import arguments, median, round_trip_lines, write_script  # noqa: E402

ROUND_TRIPS = 20
GAP = 0.005


def run_against_pieces(command):
    """Runs command (with "{dev}" for the device's path) behind ser2net against the device
    that answers in two pieces; its exit status."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    serve = os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve.py")
    proc = subprocess.Popen([sys.executable, serve, os.ttyname(slave), "--"] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pending = b""
    while proc.poll() is None:
        readable, _, _ = select.select([master], [], [], 0.1)
        if not readable:
            continue
        pending += os.read(master, 256)
        while len(pending) >= 8:
            request, pending = pending[:8], pending[8:]
            os.write(master, request[:4])
            time.sleep(GAP)
            os.write(master, request[4:])
    os.close(master)
    os.close(slave)
    return proc.returncode


def main():
    args = arguments(__doc__)
    with tempfile.TemporaryDirectory() as work:
        lines = round_trip_lines(ROUND_TRIPS, "115200,n,8,1")
        lines.insert(1, "$LogTime ms")
        script = write_script(os.path.join(work, "pieces.txt"), lines)
        log = os.path.join(work, "pieces.log")
        print(f"== A reply in two pieces {GAP * 1000:.0f} ms apart over ser2net: when its last byte came"
              f" (ms after the send; {ROUND_TRIPS} round trips, {args.runs} rounds)")
        for name, url in (("socket://", "socket://127.0.0.1:{rawport}"), ("rfc2217://", "{url}")):
            last, first_trip = [], []
            for _ in range(args.runs):
                if run_against_pieces([args.cli, "--device", url, "--log", log, script]) != 0:
                    sys.exit(f"pakrun-cli on {name} failed")
                with open(log, "rb") as f:
                    times = [int(ms) for ms in re.findall(rb"Status:OK\tfirst \d+ ms, last (\d+) ms", f.read())]
                first_trip.append(times[0])
                last += times[1:]
            print(f"  pakrun-cli {name:11s} median {median(last):5.1f} ms, max {max(last):3d} ms;"
                  f" first round trip median {median(first_trip):5.1f} ms")


if __name__ == "__main__":
    main()
