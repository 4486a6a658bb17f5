#!/usr/bin/python3
"""Puts ser2net in front of a device for one benchmark run, runs a client against it and
stops the server again. "{url}" in the client's arguments becomes rfc2217://127.0.0.1:PORT,
"{rawport}" the port of the same device served as raw TCP.

  serve.py DEVICE -- CLIENT ARGS...
"""
import os
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, process):
    """Waits until the port is taken. Tested by binding it: a connection would make ser2net
    open the device and hold it for a moment after."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and process.poll() is None:
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                return True
        time.sleep(0.02)
    return False


def main():
    device, client = sys.argv[1], sys.argv[3:]
    rfc_port, raw_port = free_port(), free_port()
    with tempfile.TemporaryDirectory() as work:
        config = os.path.join(work, "ser2net.yaml")
        with open(config, "w") as f:
            f.write("%YAML 1.1\n---\n")
            for name, accepter in (("rfc", f"telnet(rfc2217),tcp,127.0.0.1,{rfc_port}"),
                                   ("raw", f"tcp,127.0.0.1,{raw_port}")):
                # Without chardelay ser2net passes bytes on at once instead of waiting for a
                # pause on the line, so the figure shows the clients rather than that wait.
                f.write(f"connection: &{name}\n  accepter: {accepter}\n"
                        f"  connector: serialdev,{device},115200n81,local\n"
                        f"  options:\n    chardelay: false\n")
        server = subprocess.Popen(["ser2net", "-n", "-u", "-c", config, "-P", os.path.join(work, "pid")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_listening(rfc_port, server) or not wait_listening(raw_port, server):
                sys.exit("ser2net did not start")
            args = [a.replace("{url}", f"rfc2217://127.0.0.1:{rfc_port}").replace("{rawport}", str(raw_port))
                    .replace("{rfcport}", str(rfc_port)) for a in client]
            code = subprocess.run(args, check=False).returncode
        finally:
            server.terminate()
            server.wait(timeout=10)
    sys.exit(code)


if __name__ == "__main__":
    main()
