"""The pytest plugin: collects Pakrun scripts and runs each with pakrun-cli.

Configuration (pytest.ini, pyproject.toml's [tool.pytest.ini_options], tox.ini, setup.cfg):

  pakrun_files    glob patterns of script file names (default: ``test_*.txt *_test.txt``);
                  a matching file is a Pakrun script only when its first line is ``#Pakrun``
  pakrun_scripts  script paths, relative to the configuration file, collected whatever
                  their names (they must lie under the paths pytest collects)
  pakrun_args     arguments added to every pakrun-cli call (``--receive-timeout 2000``)

Command line (each with an environment variable that stands in when it is not given):

  --pakrun-device DEV   PAKRUN_DEVICE   the device every script runs on
  --pakrun-cli PATH     PAKRUN_CLI      the pakrun-cli program (default: from PATH)
  --pakrun-log-dir DIR  PAKRUN_LOG_DIR  keep each run's log (CP932) as DIR/NAME.log
"""

import fnmatch
import json
import os
import shlex
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from . import hooks

SIGNATURE = b"#Pakrun"
DEFAULT_FILES = ["test_*.txt", "*_test.txt"]


def pytest_addhooks(pluginmanager):
    pluginmanager.add_hookspecs(hooks)


def pytest_addoption(parser):
    group = parser.getgroup("pakrun", "Pakrun scripts")
    group.addoption("--pakrun-device", metavar="DEV",
                    help="device the Pakrun scripts run on (default: $PAKRUN_DEVICE)")
    group.addoption("--pakrun-cli", metavar="PATH",
                    help="the pakrun-cli program (default: $PAKRUN_CLI, or pakrun-cli on PATH)")
    group.addoption("--pakrun-log-dir", metavar="DIR",
                    help="keep each run's log as DIR/NAME.log (default: $PAKRUN_LOG_DIR)")
    parser.addini("pakrun_files", type="args", default=DEFAULT_FILES,
                  help="glob patterns of Pakrun script file names")
    parser.addini("pakrun_scripts", type="linelist", default=[],
                  help="Pakrun scripts collected whatever their names, relative to the configuration file")
    parser.addini("pakrun_args", type="args", default=[],
                  help="arguments added to every pakrun-cli call")


def _option(config, name, env):
    return config.getoption(name) or os.environ.get(env) or None


def _listed_scripts(config):
    base = Path(config.inipath).parent if config.inipath else Path(config.rootpath)
    return {(base / entry).resolve() for entry in config.getini("pakrun_scripts")}


def _is_script(file_path):
    try:
        with open(file_path, "rb") as script:
            return script.read(len(SIGNATURE)) == SIGNATURE
    except OSError:
        return False


def _is_collected_script(file_path, config):
    named = any(fnmatch.fnmatch(file_path.name, pattern) for pattern in config.getini("pakrun_files"))
    return (named and _is_script(file_path)) or file_path.resolve() in _listed_scripts(config)


@pytest.hookimpl(hookwrapper=True)
def pytest_collect_file(file_path, parent):
    """A Pakrun script is one test of this plugin. pytest's doctest plugin takes test*.txt
    files (and a .txt named on the command line) for doctest files too, and reads them as
    UTF-8: a script, which is CP932 and often holds Japanese comments, would fail the
    collection. What other plugins collect of it as a doctest file is left out."""
    outcome = yield
    if not _is_collected_script(file_path, parent.config):
        return
    others = [node for node in outcome.get_result() if type(node).__module__ != "_pytest.doctest"]
    outcome.force_result(others + [PakrunFile.from_parent(parent, path=file_path)])


class PakrunFile(pytest.File):
    """A script file: one test, named by the file's stem."""

    def collect(self):
        yield PakrunItem.from_parent(self, name=self.path.stem)


class PakrunFailure(Exception):
    """A run that did not finish: the text of the failure."""


class PakrunItem(pytest.Item):
    def runtest(self):
        config = self.config
        device = config.hook.pytest_pakrun_device(config=config, item=self) \
            or _option(config, "pakrun_device", "PAKRUN_DEVICE")
        if not device:
            raise PakrunFailure("no device to run on: give --pakrun-device DEV or set PAKRUN_DEVICE")
        cli = _option(config, "pakrun_cli", "PAKRUN_CLI") or shutil.which("pakrun-cli")
        if not cli:
            raise PakrunFailure("pakrun-cli is not on PATH: give --pakrun-cli PATH or set PAKRUN_CLI")
        with tempfile.TemporaryDirectory(prefix="pakrun-") as work:
            report_path = Path(work, "report.json")
            log_path = self._log_path(work)
            args = [cli, "--device", device, "--report", str(report_path), "--log", str(log_path),
                    *config.getini("pakrun_args"), "--", str(self.path)]
            done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, check=False)
            self._attach(done)
            self.user_properties.append(("pakrun_device", device))
            if log_path.exists() and log_path.parent != Path(work):
                self.user_properties.append(("pakrun_log", str(log_path)))
            script = self._read_report(report_path, done)
        if script["outcome"] != "finished":
            raise PakrunFailure(self._failure_text(script))

    def _log_path(self, work):
        log_dir = _option(self.config, "pakrun_log_dir", "PAKRUN_LOG_DIR")
        if not log_dir:
            return Path(work, "run.log")
        Path(log_dir).mkdir(parents=True, exist_ok=True)
        return Path(log_dir, self.path.stem + ".log")

    def _attach(self, done):
        """The log as pakrun-cli printed it, and its messages, as sections of the report."""
        log = done.stdout.decode("utf-8", errors="replace")
        if log:
            self.add_report_section("call", "pakrun log", log)
        messages = done.stderr.decode("utf-8", errors="replace")
        if messages:
            self.add_report_section("call", "pakrun stderr", messages)

    @staticmethod
    def _read_report(report_path, done):
        try:
            scripts = json.loads(report_path.read_text(encoding="utf-8"))["scripts"]
        except (OSError, ValueError, KeyError) as error:
            stderr = done.stderr.decode("utf-8", errors="replace").strip()
            raise PakrunFailure(f"pakrun-cli ended with exit status {done.returncode} and no report "
                                f"({error}): {stderr}") from None
        if len(scripts) != 1:
            raise PakrunFailure(f"pakrun-cli reported {len(scripts)} runs of one script")
        return scripts[0]

    def _failure_text(self, script):
        error = script.get("error") or {}
        line = error.get("line")
        where = f"{self.path.name}:{line}" if line else self.path.name
        text = f"{where}: {error.get('message', script['outcome'])} [{script['outcome']}]"
        command = self._command_of(script, line)
        if command:
            text += f"\n  step: {command}"
        return text

    def _command_of(self, script, line):
        """The failed line's command with how its wait ended, from the report's steps, or
        the script's own line when the run never reached it."""
        if not line:
            return None
        for step in reversed(script.get("steps", [])):
            if step["line"] == line:
                status = f" ({step['status']}, {step['bytes']} bytes, {step['ms']} ms)" if step["status"] else ""
                return step["command"] + status
        try:
            lines = self.path.read_bytes().decode("cp932", errors="replace").splitlines()
            return lines[line - 1].strip() if 0 < line <= len(lines) else None
        except OSError:
            return None

    def repr_failure(self, excinfo):
        if isinstance(excinfo.value, PakrunFailure):
            return str(excinfo.value)
        return super().repr_failure(excinfo)

    def reportinfo(self):
        return self.path, None, f"pakrun: {self.path.name}"
