#!/usr/bin/env python3
"""A Modbus RTU device on a pseudo-terminal: the real pymodbus serial server behind a relay.

The server opens one pseudo-terminal; the program under test opens another, whose path is
printed on the first line of stdout. The relay copies the bytes between them and, with
--corrupt N, changes byte N of every reply of the server (XOR 0x01) as a noisy line would.
It runs until stdin closes.
"""

import argparse
import asyncio
import os
import pty
import select
import sys
import threading
import time
import tty

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncSerialServer
from pymodbus.transaction import ModbusRtuFramer


def open_raw_pty():
    master, slave = pty.openpty()
    tty.setraw(slave)
    return master, slave, os.ttyname(slave)


def serve(path, registers):
    block = ModbusSequentialDataBlock(0, registers)
    context = ModbusServerContext(slaves=ModbusSlaveContext(hr=block, zero_mode=True), single=True)
    asyncio.run(StartAsyncSerialServer(context=context, framer=ModbusRtuFramer, port=path, baudrate=9600))


def wait_until_open(path, seconds=30):
    """Returns once the server has opened path too (this process holds it once already)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        links = [os.path.join("/proc/self/fd", fd) for fd in os.listdir("/proc/self/fd")]
        if sum(1 for link in links if os.path.realpath(link) == path) >= 2:
            return
        time.sleep(0.02)
    sys.exit("modbus_rtu_device: the pymodbus server did not open " + path)


def relay(device_master, server_master, corrupt):
    replies = bytearray()
    while True:
        ready, _, _ = select.select([device_master, server_master, sys.stdin], [], [])
        if sys.stdin in ready and not os.read(sys.stdin.fileno(), 1024):
            return
        if device_master in ready:
            os.write(server_master, os.read(device_master, 4096))
        if server_master in ready:
            data = bytearray(os.read(server_master, 4096))
            if corrupt is not None:
                for i in range(len(data)):
                    if len(replies) + i == corrupt:
                        data[i] ^= 0x01
                replies += data
            os.write(device_master, bytes(data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corrupt", type=int, help="change this byte of the first reply")
    parser.add_argument("--registers", default="10,258", help="holding registers from address 0")
    args = parser.parse_args()
    server_master, server_slave, server_path = open_raw_pty()
    device_master, device_slave, device_path = open_raw_pty()
    registers = [int(value) for value in args.registers.split(",")]
    threading.Thread(target=serve, args=(server_path, registers), daemon=True).start()
    wait_until_open(server_path)
    print(device_path, flush=True)
    relay(device_master, server_master, args.corrupt)


if __name__ == "__main__":
    main()
