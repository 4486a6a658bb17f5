"""A real X display for the desktop program: Xvfb with the openbox window manager, the
program started on it, keys typed as a user types them (xdotool), and the property changes
of a window counted (xev). Shared by the idle test and the idle benchmark.

Every wait is for a condition, with a generous bound (a loaded machine starts a program
slowly); nothing sleeps and hopes.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xev", "xwininfo")

# The bounds of the waits: far beyond what an idle machine needs, so that only a program
# that is really stuck fails.
START_BOUND = 180   # the display, the window manager, the program's main window
STEP_BOUND = 60     # a title that changes, a dialog that comes up or goes


def missing_tools():
    """The tools of a session that are not installed."""
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def wait_until(condition, timeout, what):
    """Calls condition until it gives a true value, at most timeout seconds; that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"{what}: not within {timeout} s")
        time.sleep(0.05)


class PropertyWatch:
    """Counts the PropertyNotify events of one window between two marks that the watch sets
    on the window itself (properties of its own), so that the count covers exactly the time
    between them."""

    START = "_PAKRUN_WATCH_START"
    END = "_PAKRUN_WATCH_END"

    def __init__(self, session, window):
        self._session = session
        self._window = window
        self._atoms = []
        self._lock = threading.Lock()
        self._process = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-id", window, "-event", "property"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=session.env, text=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self._process.stdout:
            found = re.search(r"atom 0x[0-9a-f]+ \(([^)]*)\)", line)
            if found:
                with self._lock:
                    self._atoms.append(found.group(1))

    def _set_mark(self, name):
        self._session.run(["xprop", "-id", self._window, "-f", name, "8s", "-set", name, "1"])

    def _seen(self, name):
        with self._lock:
            return name in self._atoms

    def start(self):
        """Sets the first mark; the changes after it are counted."""
        # xev selects its events only once it runs: a mark it missed is set again.
        deadline = time.monotonic() + STEP_BOUND
        while True:
            self._set_mark(self.START)
            try:
                wait_until(lambda: self._seen(self.START), 1, "xev")
                break
            except TimeoutError:
                if time.monotonic() > deadline:
                    raise
        with self._lock:
            self._atoms.clear()

    def stop(self):
        """Sets the last mark and gives the names of the properties changed between the marks."""
        self._set_mark(self.END)
        wait_until(lambda: self._seen(self.END), STEP_BOUND, "the property watch's last mark")
        self._process.terminate()
        self._process.wait(timeout=STEP_BOUND)
        with self._lock:
            end = self._atoms.index(self.END)
            return [atom for atom in self._atoms[:end] if atom != self.START]


class X11Session:
    """Xvfb on a free display (chosen by Xvfb itself), openbox on it, and a home of its own."""

    def __init__(self):
        self._home = tempfile.TemporaryDirectory(prefix="pakrun-x11-")
        self.home = self._home.name
        self._processes = []
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"), LC_ALL="C.UTF-8")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    def __enter__(self):
        try:
            self._start_display()
        except BaseException as error:
            # A failed start still prints what Xvfb and openbox said, and stops them.
            self.__exit__(type(error), error, None)
            raise
        return self

    def _start_display(self):
        read_end, write_end = os.pipe()
        # -noreset: by default Xvfb resets itself when its last client leaves, and a client
        # that connects during the reset is turned away; the check below is such a last
        # client, and openbox, started right after it, then failed to open the display.
        with open(os.path.join(self.home, "0-Xvfb.log"), "wb") as log:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                    stdout=log, stderr=subprocess.STDOUT, env=self.env)
        self._processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            number = display_pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        wait_until(lambda: "root window" in self.run(["xwininfo", "-root"], check=False), START_BOUND, "Xvfb")
        openbox = self.start(["openbox", "--sm-disable"])
        wait_until(lambda: self._wm_running(openbox), START_BOUND, "openbox managing the display")

    def _wm_running(self, openbox):
        """True once openbox has announced itself on the root window (it does so after it
        has taken the display over)."""
        if openbox.poll() is not None:
            raise RuntimeError(f"openbox ended with {openbox.returncode}")
        check = re.search(r"window id # (0x[0-9a-f]+)",
                          self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False))
        return bool(check) and "Openbox" in self.run(["xprop", "-id", check.group(1), "_NET_WM_NAME"], check=False)

    def __exit__(self, exc_type, exc, trace):
        if exc_type is not None:
            self._print_logs()
        for process in reversed(self._processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._home.cleanup()

    def start(self, argv, **env):
        """Starts argv on the display; it ends with the session. Its output goes to a log
        that a failure prints."""
        log_path = os.path.join(self.home, f"{len(self._processes)}-{os.path.basename(argv[0])}.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(argv, env=dict(self.env, **env), stdout=log, stderr=subprocess.STDOUT)
        self._processes.append(process)
        return process

    def _print_logs(self):
        for name in sorted(os.listdir(self.home)):
            if name.endswith(".log"):
                with open(os.path.join(self.home, name), errors="replace") as log:
                    print(f"--- {name}\n{log.read()[-4000:]}", file=sys.stderr)

    def run(self, argv, check=True):
        """Runs argv on the display and gives its output."""
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=60)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)}: {result.stderr.strip()}")
        return result.stdout

    def is_viewable(self, window):
        """True when window is mapped and all its ancestors are (it can be seen)."""
        return "IsViewable" in self.run(["xwininfo", "-id", window], check=False)

    def visible_windows(self, pid):
        """The ids of the mapped windows of process pid."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
        return set(out.split())

    def window_name(self, window):
        out = self.run(["xprop", "-id", window, "_NET_WM_NAME"], check=False)
        found = re.search(r'= "(.*)"', out)
        return found.group(1) if found else ""

    def main_window(self, process, pattern=r"^Pakrun"):
        """The mapped window of process whose name matches pattern, once there is one."""
        def find():
            if process.poll() is not None:
                raise RuntimeError(f"{process.args[0]} ended with {process.returncode}")
            for window in self.visible_windows(process.pid):
                if re.search(pattern, self.window_name(window)) and self.is_viewable(window):
                    return window
            return None
        return wait_until(find, START_BOUND, f"a mapped window named /{pattern}/")

    def start_pakrun(self, pakrun):
        """Starts the desktop program (in English) and gives it with its main window, mapped."""
        program = self.start([pakrun], PAKRUN_LANG="en")
        return program, self.main_window(program)

    def open_documents(self, main, count):
        """Opens count untitled scripts with Ctrl+N, each seen in the title, and types into
        the last one, so that the title carries the modified mark."""
        for number in range(1, count + 1):
            self.keys(main, "ctrl+n")
            wait_until(lambda: self.window_name(main) == f"Pakrun - Pakrun{number}", STEP_BOUND,
                       f"the title of Pakrun{number}")
        self.type_text(main, "#Pakrun")
        wait_until(lambda: self.window_name(main) == f"Pakrun - Pakrun{count}*", STEP_BOUND, "the modified mark")

    def activate(self, window):
        """Makes window the active one and waits until the window manager says it is."""
        def active():
            if self.run(["xdotool", "getactivewindow"], check=False).strip() == str(int(window, 0)):
                return True
            self.run(["xdotool", "windowactivate", window], check=False)
            return False
        wait_until(active, STEP_BOUND, f"window {window} active")

    def keys(self, window, *keys):
        """Activates window and types keys there (xdotool key names, e.g. ctrl+n)."""
        self.activate(window)
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def type_text(self, window, text):
        self.activate(window)
        self.run(["xdotool", "type", "--delay", "20", text])

    def watch_properties(self, window):
        """A PropertyWatch of window, started."""
        watch = PropertyWatch(self, window)
        watch.start()
        return watch


def cpu_seconds(pid):
    """User and system time that process pid has used so far, in seconds."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_kib(pid):
    """The resident memory of process pid in KiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0
