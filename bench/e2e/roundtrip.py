#!/usr/bin/python3
"""The python3-serial reference for the round trip: COUNT times, writes an 8-byte packet
and reads its 8 bytes back.   roundtrip.py DEVICE COUNT"""
import sys

import serial

PACKET = bytes([0x02, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x03])


def main():
    device, count = sys.argv[1], int(sys.argv[2])
    with serial.Serial(device, 9600, timeout=5) as line:
        line.reset_input_buffer()
        for _ in range(count):
            line.write(PACKET)
            if line.read(len(PACKET)) != PACKET:
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
