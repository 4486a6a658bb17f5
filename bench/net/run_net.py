#!/usr/bin/python3
"""Round trip over the network: pakrun-cli on rfc2217:// to ser2net against a plain TCP
client doing the same exchange on the same port (the exchange has no IAC byte, so the plain
client needs no Telnet), and pakrun-cli on socket:// against the plain client on ser2net's
raw port of the same device. The device is the echo of bench_e2e on a pseudo-terminal;
each figure is the span from the first byte echoed to the last. The contenders take turns in
every round; the table gives the minimum and the median over the rounds side by side, and
each ratio the median of the rounds' ratios and the ratio of the minimums (on a busy machine
the minimums are the steadier figure).

  run_net.py --bench-dir BUILD/bench --cli BUILD/src/cli/pakrun-cli [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROUND_TRIPS = 2000
PACKET = "02H,10H,20H,30H,40H,50H,60H,03H"


def measure(bench, command):
    out = subprocess.run([os.path.join(bench, "bench_e2e"), "echo", str(ROUND_TRIPS * 8), "--"] + command,
                         capture_output=True, text=True, check=False).stdout
    fields = dict(item.split("=", 1) for item in out.split())
    if fields.get("exit") != "0":
        sys.exit(f"run failed: {' '.join(command)}: {out}")
    return float(fields["seconds"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    serve = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve.py"), "{dev}", "--"]
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "roundtrip.txt")
        with open(script, "w", newline="") as f:
            lines = ["#Pakrun", '$Setting "115200,n,8,1"', f"$[0] {PACKET}", f"$[1] {PACKET}", ">START"]
            lines += [">SEND[0]", ">RECEIVE[1]"] * ROUND_TRIPS + [">END"]
            f.write("".join(line + "\r\n" for line in lines))
        client = os.path.join(args.bench_dir, "bench_c_tcp_roundtrip")
        contenders = {
            "plain TCP client (raw port)": serve + [client, "127.0.0.1", "{rawport}", str(ROUND_TRIPS)],
            "plain TCP client (rfc2217 port)": serve + [client, "127.0.0.1", "{rfcport}", str(ROUND_TRIPS)],
            "pakrun-cli socket://": serve + [args.cli, "--device", "socket://127.0.0.1:{rawport}", script],
            "pakrun-cli rfc2217://": serve + [args.cli, "--device", "{url}", script],
        }
        results = {name: [] for name in contenders}
        for _ in range(args.runs):
            for name, command in contenders.items():
                results[name].append(measure(args.bench_dir, command))
    print(f"== Round trip over ser2net: {ROUND_TRIPS:,} x 8-byte packet to an echo and back ({args.runs} rounds)")
    print(f"  {'per round trip (us)':32s} {'min':>7s} {'median':>7s}")
    for name, figures in results.items():
        print(f"  {name:32s} {min(figures) / ROUND_TRIPS * 1e6:7.1f} {statistics.median(figures) / ROUND_TRIPS * 1e6:7.1f}")
    for ours, base in (("pakrun-cli socket://", "plain TCP client (raw port)"),
                       ("pakrun-cli rfc2217://", "plain TCP client (rfc2217 port)")):
        ratio = statistics.median(o / b for o, b in zip(results[ours], results[base]))
        print(f"  {ours} / {base}: {ratio:.2f}x median, {min(results[ours]) / min(results[base]):.2f}x of the minimums"
              " (goal: at most 1.3x)")

if __name__ == "__main__":
    main()
