"""The pytest plugin of Pakrun, driven through pytest itself (pytester) against the real
pakrun-cli ($PAKRUN_CLI) on loop:// and on a pty:// simulator: which files become tests,
which pass and which fail with which line and message, and where the log goes."""

import os
import signal
import subprocess
import xml.etree.ElementTree as ET

import pytest

pytest_plugins = ["pytester"]

PLUGIN = ["-p", "pytest_pakrun.plugin"]


def script(*lines):
    """A Pakrun script of the lines, CR LF as the editor saves it."""
    return "\r\n".join(["#Pakrun", "$[0] 02H,\"PING\",03H", "$[1] 02H,\"PONG\",03H", *lines]) + "\r\n"


PASSES = script(">START", ">SEND[0]", ">RECEIVE[0]", ">END")
# loop:// returns PING, never PONG: the receive on line 7 runs out of its time-out.
TIMES_OUT = script("$Timeout 200", ">START", ">SEND[0]", ">RECEIVE[1]", ">END")
SCRIPT_ERROR = script(">START", ">SEND[9]", ">END")


@pytest.fixture
def lab(pytester, monkeypatch):
    assert os.environ.get("PAKRUN_CLI"), "PAKRUN_CLI names the pakrun-cli under test"
    monkeypatch.setenv("PAKRUN_DEVICE", "loop://")
    monkeypatch.delenv("PAKRUN_LOG_DIR", raising=False)
    return pytester


def write(pytester, name, text):
    path = pytester.path / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode("ascii"))
    return path


def test_scripts_by_name_and_by_list_become_tests_that_pass_or_fail(lab):
    write(lab, "test_ping.txt", PASSES)
    write(lab, "checks/slow_test.txt", TIMES_OUT)
    write(lab, "checks/listed.txt", PASSES)
    write(lab, "notes.txt", PASSES)                        # not named as a test, not listed
    write(lab, "test_readme.txt", "not a script\r\n")     # named as a test, not a script
    lab.makeini("[pytest]\npakrun_scripts = checks/listed.txt\n")
    result = lab.runpytest_subprocess(*PLUGIN, "-rA", "-v")
    result.assert_outcomes(passed=2, failed=1)
    result.stdout.fnmatch_lines_random([
        "*test_ping.txt::test_ping PASSED*",
        "*checks/listed.txt::listed PASSED*",
        "*checks/slow_test.txt::slow_test FAILED*",
    ])
    assert "notes" not in result.stdout.str()
    assert "test_readme" not in result.stdout.str()
    # The failure names the line, the message and the step as it ended; the log is attached.
    result.stdout.fnmatch_lines([
        "*slow_test.txt:7: * [[]timeout[]]",
        "  step: >RECEIVE[[]1[]] (TIMEOUT, 6 bytes, * ms)",
        "*Captured pakrun log call*",
        "*Status:TIMEOUT*",
    ])
    # A passed test carries its log too.
    result.stdout.fnmatch_lines(["*= PASSES =*", "*pakrun: test_ping.txt*", "*Captured pakrun log call*", "*Status:OK*"])


def test_a_script_in_cp932_is_no_doctest_file(lab):
    """pytest's doctest plugin takes test*.txt files, and a .txt named on the command line,
    for doctest files and reads them as UTF-8; a script with Japanese comments is CP932."""
    text = "\r\n".join(["#Pakrun  ループバックで確かめる", "# 送ったパケットがそのまま返る", '$[0] 02H,"テスト",03H',
                         ">START", ">SEND[0]", ">RECEIVE[0]", ">END"]) + "\r\n"
    (lab.path / "test_japanese.txt").write_bytes(text.encode("cp932"))
    (lab.path / "listed.txt").write_bytes(text.encode("cp932"))
    lab.makeini("[pytest]\npakrun_scripts = listed.txt\n")
    for args in ([], ["listed.txt", "test_japanese.txt"]):
        result = lab.runpytest_subprocess(*PLUGIN, "-v", *args)
        result.assert_outcomes(passed=2)
        result.stdout.fnmatch_lines_random(["*test_japanese.txt::test_japanese PASSED*", "*listed.txt::listed PASSED*"])


def test_a_script_error_names_the_line_as_written(lab):
    write(lab, "test_broken.txt", SCRIPT_ERROR)
    result = lab.runpytest_subprocess(*PLUGIN)
    result.assert_outcomes(failed=1)
    result.stdout.fnmatch_lines(["*test_broken.txt:5: * [[]script-error[]]", "  step: >SEND[[]9[]]"])


@pytest.mark.parametrize("args, env, expected", [
    ([], {}, "*no device to run on: give --pakrun-device DEV or set PAKRUN_DEVICE*"),
    (["--pakrun-device", "/dev/pakrun-none"], {}, "*test_ping.txt: * /dev/pakrun-none: * [[]port-failed[]]"),
    (["--pakrun-device", "loop://"], {"PAKRUN_CLI": "/nonexistent/pakrun-cli"}, "*FileNotFoundError*"),
])
def test_a_run_that_cannot_start_fails_with_the_reason(lab, monkeypatch, args, env, expected):
    monkeypatch.delenv("PAKRUN_DEVICE")
    for name, value in env.items():
        monkeypatch.setenv(name, value)
    write(lab, "test_ping.txt", PASSES)
    result = lab.runpytest_subprocess(*PLUGIN, *args)
    result.assert_outcomes(failed=1)
    result.stdout.fnmatch_lines([expected])


def test_the_log_dir_keeps_each_log_and_the_junit_report_names_it(lab):
    write(lab, "test_ping.txt", PASSES)
    logs = lab.path / "logs"
    result = lab.runpytest_subprocess(*PLUGIN, "--pakrun-log-dir", str(logs), "--junitxml", "junit.xml")
    result.assert_outcomes(passed=1)
    log = (logs / "test_ping.log").read_bytes()
    assert b"Status:OK" in log and log.endswith(b"\r\n")
    properties = {p.get("name"): p.get("value") for p in ET.parse(lab.path / "junit.xml").iter("property")}
    assert properties == {"pakrun_device": "loop://", "pakrun_log": str(logs / "test_ping.log")}


def test_a_conftest_chooses_the_device_per_script(lab):
    write(lab, "test_ping.txt", PASSES)
    write(lab, "test_elsewhere.txt", PASSES)
    lab.makeconftest("""
def pytest_pakrun_device(config, item):
    return "/dev/pakrun-none" if item.name == "test_elsewhere" else None
""")
    result = lab.runpytest_subprocess(*PLUGIN, "-v")
    result.assert_outcomes(passed=1, failed=1)
    result.stdout.fnmatch_lines_random(["*test_ping PASSED*", "*test_elsewhere FAILED*"])


def test_scripts_run_against_a_pty_simulator(lab, tmp_path):
    """A simulator script played by pakrun-cli on pty://LINK is the device of the tests."""
    simulator = write(lab, "sim/device.txt", script(">START", ">RECEIVE[0]", ">SEND[1]", ">END"))
    link = tmp_path / "board"
    process = subprocess.Popen([os.environ["PAKRUN_CLI"], "--device", f"pty://{link}", str(simulator)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        announced = process.stderr.readline().decode()
        assert announced.startswith("pty: /dev/pts/"), announced
        assert link.is_symlink()
        # The wrong request first: it times out on the tester's side, the simulator waits on.
        write(lab, "test_a_wrong_request.txt",
              script("$[2] 02H,\"PANG\",03H", "$Timeout 300", ">START", ">SEND[2]", ">RECEIVE[1]", ">END"))
        write(lab, "test_b_ping.txt", script("$Timeout 5000", ">START", ">SEND[0]", ">RECEIVE[1]", ">END"))
        result = lab.runpytest_subprocess(*PLUGIN, "-v", "-rA", "--pakrun-device", str(link))
        result.assert_outcomes(passed=1, failed=1)
        result.stdout.fnmatch_lines_random(["*test_a_wrong_request FAILED*", "*test_b_ping PASSED*"])
        # The failure names the line and the step as it ended, with the log attached to it;
        # the test that passed carries its log too.
        result.stdout.fnmatch_lines([
            "*test_a_wrong_request.txt:8: * [[]timeout[]]",
            "  step: >RECEIVE[[]1[]] (TIMEOUT, 0 bytes, * ms)",
            "*Captured pakrun log call*",
            ">SEND[[]2[]]*",
            "*Status:TIMEOUT*",
        ])
        result.stdout.fnmatch_lines(["*= PASSES =*", "*pakrun: test_b_ping.txt*", "*Captured pakrun log call*",
                                     "*<< 6 byte(s) received. Status:OK*"])
        assert process.wait(timeout=30) == 0
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=30)
        process.stderr.close()
    assert not os.path.lexists(link)
