#!/usr/bin/env python3
"""pakrun-cli reads holding registers of the real pymodbus RTU server on a pseudo-terminal:
the reply, whose register values the script does not know, matches by its "??" fields and
its checked CRC16; a reply with one byte changed on the line does not match and times out.

Usage: modbus_rtu_test.py PAKRUN_CLI
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CLI = None

SCRIPT = "\r\n".join([
    "#Pakrun",
    '$Setting "9600,n,8,1"',
    "$Timeout 3000",
    "# read two holding registers from address 0 of unit 1",
    "$[0] 01H,03H,00H,00H,00H,02H,CRC16(0:5)",
    "$[1] 01H,03H,04H,??,??,??,??,CRC16(0:6)",
    ">START",
    ">SEND[0]",
    ">RECEIVE[1]",
    ">END",
    "",
])


class ModbusRtu(unittest.TestCase):
    def run_against_device(self, device_args):
        device = subprocess.Popen([sys.executable, os.path.join(HERE, "modbus_rtu_device.py")] + device_args,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            path = device.stdout.readline().decode().strip()
            self.assertTrue(path.startswith("/dev/"), "the device gave no pseudo-terminal")
            with tempfile.TemporaryDirectory() as work:
                script = os.path.join(work, "modbus.txt")
                log = os.path.join(work, "modbus.log")
                with open(script, "wb") as f:
                    f.write(SCRIPT.encode())
                run = subprocess.run([CLI, "--device", path, "--log", log, script],
                                     capture_output=True, timeout=60)
                with open(log, "rb") as f:
                    return run, f.read()
        finally:
            device.stdin.close()
            device.wait(timeout=30)

    def test_unknown_register_values_match_with_their_crc(self):
        for registers, reply in [("10,258", "01 03 04 00 0A 01 02 5A 60"),
                                 ("65535,0", "01 03 04 FF FF 00 00 ")]:
            with self.subTest(registers=registers):
                run, log = self.run_against_device(["--registers", registers])
                self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
                self.assertIn(b">RECEIVE[1]\r\n\t<< 9 byte(s) received. Status:OK\r\n", log)
                self.assertIn(b"\t0000 ; " + reply.encode(), log)
                self.assertIn(b">END  at ", log)

    def test_a_reply_changed_on_the_line_times_out(self):
        run, log = self.run_against_device(["--corrupt", "4"])
        self.assertEqual(run.returncode, 4, run.stderr.decode(errors="replace"))
        self.assertIn(b">RECEIVE[1]\r\n\t<< 9 byte(s) received. Status:TIMEOUT\r\n", log)
        self.assertIn(b"\t0000 ; 01 03 04 00 0B 01 02 5A 60", log)
        self.assertNotIn(b">END", log)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
