#!/usr/bin/env python3
"""Peak memory of pakrun-cli for very large scripts: a script of SIZE bytes of blank lines
after its >START (LF or CR LF lines), checked with --check and run on loop://.
Usage: bench/large_script.py PAKRUN_CLI [SIZE_MB]"""
import os
import resource
import subprocess
import sys
import tempfile


def peak_rss_mb(args):
    """Runs args and gives its exit code and its maximum resident set in MB."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.execv(args[0], args)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss / 1024.0


def main():
    cli = sys.argv[1]
    size_mb = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    with tempfile.TemporaryDirectory() as tmp:
        for name, line in (("LF", b"\n"), ("CR LF", b"\r\n")):
            path = os.path.join(tmp, "big.txt")
            head = b"#Pakrun\n>START\n"
            with open(path, "wb") as f:
                f.write(head)
                f.write(line * ((size_mb * 1000 * 1000 - len(head)) // len(line)))
            size = os.path.getsize(path) / 1e6
            for mode, args in (("--check", [cli, "--check", path]),
                               ("run", [cli, "--device", "loop://", path])):
                code, rss = peak_rss_mb(args)
                print(f"{size:6.1f} MB of {name:5} blank lines, {mode:7}: exit {code}, "
                      f"peak RSS {rss:7.1f} MB = {rss / size:5.2f} x the script")


if __name__ == "__main__":
    main()
