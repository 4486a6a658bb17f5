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
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchutil  # noqa: E402
from benchutil import ROUND_TRIPS, arguments, median, player, round_trip_lines, write_script  # noqa: E402


def measure(player_path, command):
    figures = benchutil.measure(player_path, ["echo", str(ROUND_TRIPS * 8)], command)
    if figures.get("exit") != 0:
        sys.exit(f"run failed: {' '.join(command)}: {figures}")
    return figures["seconds"]


def main():
    args = arguments(__doc__)
    serve = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve.py"), "{dev}", "--"]
    with tempfile.TemporaryDirectory() as work:
        script = write_script(os.path.join(work, "roundtrip.txt"), round_trip_lines(ROUND_TRIPS, "115200,n,8,1"))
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
                results[name].append(measure(player(args), command))
    print(f"== Round trip over ser2net: {ROUND_TRIPS:,} x 8-byte packet to an echo and back ({args.runs} rounds)")
    print(f"  {'per round trip (us)':32s} {'min':>7s} {'median':>7s}")
    for name, figures in results.items():
        print(f"  {name:32s} {min(figures) / ROUND_TRIPS * 1e6:7.1f} {median(figures) / ROUND_TRIPS * 1e6:7.1f}")
    for ours, base in (("pakrun-cli socket://", "plain TCP client (raw port)"),
                       ("pakrun-cli rfc2217://", "plain TCP client (rfc2217 port)")):
        ratio = median([o / b for o, b in zip(results[ours], results[base])])
        print(f"  {ours} / {base}: {ratio:.2f}x median, {min(results[ours]) / min(results[base]):.2f}x of the minimums"
              " (goal: at most 1.3x)")

if __name__ == "__main__":
    main()
