#!/usr/bin/env python3
"""A device on a pseudo-terminal for the COM port tests under wine: links LINK (a wine
dosdevices entry such as dosdevices/com5) to the terminal and echoes every byte. A line
"HANGUP\\n" is answered by "BYE\\n" and the terminal is closed, as a device that goes away;
a new terminal then takes the link. Prints "ready" once the link is in place; runs until
SIGTERM."""
import fcntl
import os
import struct
import sys
import termios
import time
import tty


def open_device(link):
    master, slave = os.openpty()
    tty.setraw(slave)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(slave), link)
    return master, slave


def wait_until_read(slave):
    """Waits (10 s at most) until the other side has read what waits on the terminal, so
    that the hang-up comes after the bytes."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        waiting = struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]
        if waiting == 0:
            return
        time.sleep(0.01)


def main():
    link = sys.argv[1]
    master, slave = open_device(link)
    print("ready", flush=True)
    seen = b""
    while True:
        data = os.read(master, 65536)
        os.write(master, data)
        seen = (seen + data)[-16:]
        if seen.endswith(b"HANGUP\n"):
            os.write(master, b"BYE\n")
            wait_until_read(slave)
            os.close(slave)
            os.close(master)
            master, slave = open_device(link)
            seen = b""


main()
