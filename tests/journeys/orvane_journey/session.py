"""One journey's private world: X server, D-Bus session, home, stand-ins and the program."""
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from .log_gate import describe_exit, offending_lines


class JourneyFailure(AssertionError):
    """A journey step did not see what a person would have seen."""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout, what, interval=0.1):
    """Polls `predicate` until it returns something true; fails the journey after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyFailure(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


class Session:
    """Everything one journey runs, started in order and torn down in reverse.

    The program under test is the built `orvane` in `bin_dir`, with its QML compiled ahead of
    time, exactly as the demo runs it. Its home (HOME and the XDG folders) is a temporary folder,
    so nothing of the user's is read or written, and stays between two starts of one journey."""

    def __init__(self, name, bin_dir, screen=(1400, 900), keep=False, operator_args=(), core_mode=None,
                 keyboard_only=False):
        self.name = name
        # A journey by the keyboard alone: its screen refuses every pointer event and every
        # accessible action (see Screen), so each step is taken with keys.
        self.keyboard_only = keyboard_only
        # Extra arguments of the operator stand-in (e.g. the version its mirrors offer), and the
        # stand-in core's behaviour (VANTOR_STANDIN_MODE lines, e.g. a node whose test times out).
        self.operator_args = list(operator_args)
        self.core_mode = core_mode
        self.bin_dir = os.path.abspath(bin_dir)
        self.screen_size = screen
        self.keep = keep
        self.work = tempfile.mkdtemp(prefix=f"orvane-journey-{name}.")
        self.home = os.path.join(self.work, "home")
        self.runtime = os.path.join(self.work, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.requests_log = os.path.join(self.work, "requests.log")
        self.mixed_port = free_port()
        self.display = None
        self.bus_address = None
        self.cloud_port = None
        self.operator_settings = None
        self._helpers = []  # long-running processes: X server, bus, stand-ins
        self.app = None
        self._app_log_path = None
        self._app_runs = []  # (log path, return code) of every start of the program
        self._screen = None

    # -- the world -------------------------------------------------------------------------
    def __enter__(self):
        try:
            self._start_display()
            self._start_bus()
            self._start_cloud()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        failed = kind is not None
        try:
            if self.app is not None and self.app.poll() is None:
                if failed:
                    self._dump_tree_on_failure()
                    try:
                        print("screen at the failure:", self.screenshot("failure"))
                    except Exception:
                        pass
                self.stop_app()
        finally:
            self.close(failed=failed)
        return False

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        width, height = self.screen_size
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self._helpers.append(proc)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise JourneyFailure("the X server did not start")
                number += chunk
        self.display = ":" + number.decode().strip()

    def _start_bus(self):
        # A private session bus: the accessibility bus launcher is activated on it by name when
        # the program or the runner first asks for the accessibility bus.
        proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self._base_env())
        self._helpers.append(proc)
        self.bus_address = proc.stdout.readline().decode().strip()
        if not self.bus_address:
            raise JourneyFailure("the D-Bus session did not start")

    def _start_cloud(self):
        # The operator's cloud (sign-in, plans, mirrors) with its seeded demo account, and a
        # subscription server with the sample subscription and an address-check answer, as the
        # demo runs them.
        settings = os.path.join(self.work, "operator_cloud.json")
        operator = self._spawn_helper([os.path.join(self.bin_dir, "orvane-cloud-standin"), "--operator", settings,
                                       "--request-log", self.requests_log, *self.operator_args])
        operator.stdout.readline()
        ip_doc = os.path.join(self.work, "ip.json")
        with open(ip_doc, "w") as f:
            f.write('{"ip":"127.0.0.1","country_code":"ZZ"}\n')
        cloud = self._spawn_helper([os.path.join(self.bin_dir, "orvane-cloud-standin"), "--request-log",
                                    self.requests_log, "--sample", "/sample", "--doc", "/ip", ip_doc])
        port = cloud.stdout.readline().decode().strip()
        if not port.isdigit():
            raise JourneyFailure(f"the subscription stand-in did not start: {port!r}")
        self.cloud_port = int(port)
        with open(settings) as f:
            data = json.load(f, object_pairs_hook=dict)
        data = {"ipCheckServiceUrls": [f"http://127.0.0.1:{self.cloud_port}/ip"], **data}
        self.operator_settings = os.path.join(self.work, "operator_settings.json")
        with open(self.operator_settings, "w") as f:
            json.dump(data, f, indent=2)

    def _spawn_helper(self, args):
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env())
        self._helpers.append(proc)
        return proc

    def _base_env(self):
        env = dict(os.environ)
        for windows_only in ("APPDATA", "LOCALAPPDATA", "USERPROFILE"):
            env.pop(windows_only, None)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LC_ALL": "C.UTF-8",
            "LANG": "en_US.UTF-8",
        })
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def env(self):
        """The environment of every program of the journey (and of its accessibility client)."""
        env = self._base_env()
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        if self.operator_settings:
            env["ORVANE_OPERATOR_SETTINGS"] = self.operator_settings
        if self.core_mode:
            env["VANTOR_STANDIN_MODE"] = self.core_mode
        return env

    def close(self, failed=False):
        if self._screen is not None:
            self._screen = None
        for proc in reversed(self._helpers):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self._helpers):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self._helpers.clear()
        if failed or self.keep:
            print(f"journey files kept in {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # -- the program -----------------------------------------------------------------------
    def data_dir(self):
        """Where the program keeps its settings and database in this home (its organisation's
        folder under the XDG data folder)."""
        base = os.path.join(self.home, ".local/share")
        for root, _dirs, files in os.walk(base):
            if "shared_preferences.json" in files:
                return root
        return None

    def preferences(self):
        """The stored preferences, keys without their prefix (an empty dict when none)."""
        folder = self.data_dir()
        if folder is None:
            return {}
        path = os.path.join(folder, "shared_preferences.json")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        return {k[len("orvane."):]: v for k, v in data.items() if k.startswith("orvane.")}

    def current_profile_id(self):
        """The profile the stored settings choose (None before one is chosen)."""
        config = self.preferences().get("config")
        return json.loads(config).get("currentProfileId") if config else None

    def run_tool(self, name, *args, timeout=60):
        """Runs one of the built programs to its end; returns the completed process."""
        return subprocess.run([os.path.join(self.bin_dir, name), *args], env=self.env(), capture_output=True,
                              timeout=timeout)

    def start_app(self, *args, system_proxy=False, own_port=True):
        """Starts `orvane` in the journey's world; its output goes to a log the gate reads. With
        `own_port` false the program keeps the mixed port its settings hold."""
        if self.app is not None and self.app.poll() is None:
            raise JourneyFailure("the program is already running")
        self._app_log_path = os.path.join(self.work, f"orvane-{len(self._app_runs) + 1}.log")
        log = open(self._app_log_path, "wb")
        proxy = [] if system_proxy else ["--no-system-proxy"]
        self.app = subprocess.Popen(
            [os.path.join(self.bin_dir, "orvane"), *proxy,
             *(["--mixed-port", str(self.mixed_port)] if own_port else []), *args],
            stdout=log, stderr=subprocess.STDOUT, env=self.env())
        log.close()
        self._app_runs.append([self._app_log_path, None])
        return self.app

    def app_output(self):
        with open(self._app_log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for_output(self, text, timeout=120):
        return wait_until(lambda: text in self.app_output() or self._app_died(), timeout, f"'{text}' in the output") \
            and self._check_alive(text)

    def _app_died(self):
        return self.app.poll() is not None

    def _check_alive(self, waited_for):
        if self.app.poll() is not None and waited_for not in self.app_output():
            raise JourneyFailure(f"the program ended ({describe_exit(self.app.returncode)}) before "
                                 f"'{waited_for}':\n{self.app_output()[-3000:]}")
        return True

    def wait_for_exit(self, timeout=30):
        """Waits for the program to end by itself (a person quit it); fails on a crash."""
        try:
            code = self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise JourneyFailure(f"the program did not end within {timeout}s")
        self._app_runs[-1][1] = code
        self.check_log()
        problem = describe_exit(code)
        if problem:
            raise JourneyFailure(f"the program ended badly: {problem}\n{self.app_output()[-3000:]}")

    def stop_app(self, timeout=30):
        """Ends the program the way the desktop does at log-out (SIGTERM), then checks its log."""
        if self.app is None or self.app.poll() is not None:
            return
        self.app.send_signal(signal.SIGTERM)
        try:
            code = self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.app.kill()
            self.app.wait()
            raise JourneyFailure(f"the program did not end within {timeout}s of SIGTERM")
        self._app_runs[-1][1] = code
        self._screen = None
        self.check_log()
        if code < 0:
            raise JourneyFailure(f"the program {describe_exit(code)} while stopping\n{self.app_output()[-3000:]}")

    def check_log(self):
        """The log gate: any QML/Qt warning in the program's output so far fails the journey."""
        bad = offending_lines(self.app_output())
        if bad:
            raise JourneyFailure("warnings in the program's output:\n  " + "\n  ".join(bad[:20]))

    # -- the stand-ins' view -----------------------------------------------------------------
    def requests(self):
        """Every request the stand-ins saw so far, as 'METHOD /path' lines."""
        if not os.path.exists(self.requests_log):
            return []
        with open(self.requests_log) as f:
            return [line.rstrip("\n") for line in f]

    # -- the window --------------------------------------------------------------------------
    def screenshot(self, name):
        """Saves what the journey's screen shows as NAME.png in the journey's folder; returns its path."""
        path = os.path.join(self.work, f"{name}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path], env=self._base_env(),
                       check=True, timeout=30, capture_output=True)
        return path

    def screen(self):
        """The accessibility view of the program's window (made on first use)."""
        if self._screen is None:
            from .screen import Screen  # the bindings read the bus address from the environment
            self._screen = Screen(self)
        return self._screen

    def _dump_tree_on_failure(self):
        try:
            print("accessible tree at the failure:")
            print(self.screen().dump())
        except Exception as error:  # the dump is a courtesy; the failure itself is reported anyway
            print(f"(no accessible tree: {error})")
        try:
            print("program output (last lines):")
            print(self.app_output()[-4000:])
        except Exception:
            pass
