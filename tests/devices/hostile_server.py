#!/usr/bin/env python3
"""A misbehaving device server on 127.0.0.1 for the tests of the network devices.

Usage: hostile_server.py [--telnet] MODE [BYTES]

Listens on a free port and prints "port N", accepts one client (printing "accepted"),
and plays MODE:
  close-after BYTES  reads BYTES data bytes, then a moment later closes with the rest
                     unread (the client is waiting for its send by then)
  stall-after BYTES  reads BYTES data bytes, then reads nothing more
  silent             reads nothing and says nothing
  endless-sub        sends IAC SB COM-PORT and then subnegotiation bytes without end
  do-storm           sends IAC DO for options that no client takes, without end,
                     and reads nothing
With --telnet it first answers an RFC 2217 client's negotiation and line settings (as
ser2net does) and counts data bytes with IAC IAC taken as one. It prints "read N" when
it stops reading, and ends by itself after 30 seconds or when the client goes.
"""

import select
import socket
import sys
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
COM_PORT = 44
LIFETIME = 30.0
FLOOD_BOUND = 512 * 1024 * 1024  # bytes a flooding mode sends at most


class TelnetReader:
    """Answers negotiations and com port settings; counts the data bytes it sees."""

    def __init__(self, conn, telnet):
        self.conn = conn
        self.telnet = telnet
        self.state = "data"
        self.verb = 0
        self.sub = bytearray()
        self.settings_answered = 0
        self.data = 0

    def feed(self, chunk):
        out = bytearray()
        for b in chunk:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    self.data += 1
            elif self.state == "iac":
                if b == IAC:
                    self.data += 1
                    self.state = "data"
                elif b == SB or WILL <= b <= DONT:
                    self.verb = b
                    self.state = "option"
                else:
                    self.state = "data"
            elif self.state == "option":
                if self.verb == SB:
                    self.sub = bytearray([b])
                    self.state = "sub"
                else:
                    answer = {WILL: DO, DO: WILL, WONT: DONT, DONT: WONT}[self.verb]
                    out += bytes([IAC, answer, b])
                    self.state = "data"
            elif self.state == "sub":
                if b == IAC:
                    self.state = "subiac"
                else:
                    self.sub.append(b)
            elif self.state == "subiac":
                if b == IAC:
                    self.sub.append(b)
                    self.state = "sub"
                else:
                    out += self.answer_sub()
                    self.state = "data"
        if out:
            self.conn.sendall(bytes(out))

    def answer_sub(self):
        if len(self.sub) < 2 or self.sub[0] != COM_PORT:
            return b""
        command = self.sub[1]
        if 1 <= command <= 4:
            self.settings_answered += 1
        payload = bytes([COM_PORT, command + 100]) + bytes(self.sub[2:])
        return bytes([IAC, SB]) + payload.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


def read_some(conn, deadline):
    ready, _, _ = select.select([conn], [], [], max(0.0, min(0.2, deadline - time.monotonic())))
    if not ready:
        return b""
    chunk = conn.recv(65536)
    if not chunk:
        raise EOFError
    return chunk


def negotiate(conn, reader, deadline):
    while reader.settings_answered < 4 and time.monotonic() < deadline:
        reader.feed(read_some(conn, deadline))


def read_data(conn, reader, count, deadline):
    while reader.data < count and time.monotonic() < deadline:
        chunk = read_some(conn, deadline)
        if reader.telnet:
            reader.feed(chunk)
        else:
            reader.data += len(chunk)


def flood(conn, piece, deadline):
    sent = 0
    while sent < FLOOD_BOUND and time.monotonic() < deadline:
        _, ready, _ = select.select([], [conn], [], 0.2)
        if ready:
            sent += conn.send(piece)


def hold(conn, deadline):
    """Keeps the connection open, reading nothing, until the client goes or time is up."""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([conn], [], [], 0.2)
        if ready and not conn.recv(1, socket.MSG_PEEK):
            return
        time.sleep(0.2)


def main():
    args = sys.argv[1:]
    telnet = args[:1] == ["--telnet"]
    if telnet:
        args = args[1:]
    mode = args[0]
    count = int(args[1]) if len(args) > 1 else 0
    deadline = time.monotonic() + LIFETIME

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Small buffers on our side, so that a client's send stops soon after we stop reading.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("port", listener.getsockname()[1], flush=True)
    ready, _, _ = select.select([listener], [], [], LIFETIME)
    if not ready:
        return
    conn, _ = listener.accept()
    print("accepted", flush=True)
    reader = TelnetReader(conn, telnet)
    try:
        if telnet and mode in ("close-after", "stall-after"):
            negotiate(conn, reader, deadline)
        if mode in ("close-after", "stall-after"):
            read_data(conn, reader, count, deadline)
            print("read", reader.data, flush=True)
            if mode == "close-after":
                time.sleep(0.5)
                conn.close()
                return
        elif mode == "endless-sub":
            conn.sendall(bytes([IAC, SB, COM_PORT, 101]))
            flood(conn, b"\x01" * 65536, deadline)
        elif mode == "do-storm":
            flood(conn, bytes(b for option in range(100, 200) for b in (IAC, DO, option)) * 200, deadline)
        hold(conn, deadline)
    except (EOFError, OSError):
        pass


if __name__ == "__main__":
    main()
