"""Windows programs under Wine: a private Wine prefix copied from a template made once per
build, on a private X server, and quarvel.exe run there, with or without a console."""

import os
import shutil
import subprocess
import tempfile

from support.wait import wait_for
from support.window import Window, Xvfb

# A crash ends the process instead of waiting in Wine's debugger; no .NET or HTML engine.
WINE_DLL_OVERRIDES = "mscoree,mshtml=;winedbg.exe=d"
# A cold start of Wine takes seconds; a busy machine takes longer.
START_TIMEOUT = 60


def wine_env(prefix, display=None):
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=WINE_DLL_OVERRIDES,
               WINEARCH="win64")
    if display:
        env["DISPLAY"] = display
    return env


def make_template(prefix):
    """A ready Wine prefix to copy from, made once (about 10 s)."""
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return
    partial = prefix + ".new"
    shutil.rmtree(partial, ignore_errors=True)
    env = wine_env(partial)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=300,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
    os.rename(partial, prefix)


def windows_path(path):
    """A Unix path as Wine's Z: drive spells it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Wine:
    """A Wine prefix of the test's own, copied from the template, with its own X server:
    two runs in one prefix would share Wine's one foreground window and mix up keys."""

    def __init__(self, template):
        self.xvfb = Xvfb()
        self.directory = tempfile.mkdtemp(prefix="quarvel-wine-")
        self.prefix = os.path.join(self.directory, "prefix")
        subprocess.run(["cp", "-a", template, self.prefix], check=True)
        self.env = wine_env(self.prefix, self.xvfb.display)
        self.screen = Window(self.env)

    def start(self, program, *arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
              stdin=subprocess.DEVNULL, env=None):
        return subprocess.Popen(["wine", program, *arguments], env=env or self.env, stdin=stdin,
                                stdout=stdout, stderr=stderr)

    def run(self, program, *arguments, timeout=START_TIMEOUT):
        return subprocess.run(["wine", program, *arguments], env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)

    def visible_windows(self, name):
        """Ids of the visible windows whose title matches the regular expression."""
        return self.screen.run("xdotool", "search", "--onlyvisible", "--name", name).stdout.split()

    def find_window(self, name, process=None, timeout=START_TIMEOUT):
        """A Window for the first visible window whose title matches; polls, since a cold
        start of Wine takes seconds. Fails at once if the process ends first."""
        def found():
            if process is not None and process.poll() is not None:
                raise AssertionError(f"ended with {process.returncode} before a window showed")
            windows = self.visible_windows(name)
            return windows[0] if windows else None

        window = Window(self.env)
        window.id = wait_for(found, timeout, f"a window named {name!r}")
        return window

    def end_every_process(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.xvfb.stop()
        shutil.rmtree(self.directory, ignore_errors=True)
