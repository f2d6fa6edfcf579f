"""Drives the real quarvel: a real X server (Xvfb), real key events (xdotool), the
window's picture read back (xwd), and real terminals (tmux)."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from testsupport import HEIGHT, PALETTE, WIDTH, Tmux, Window, wait_for  # noqa: E402,F401

QUARVEL = os.environ.get("QUARVEL", "quarvel")


class Viewer:
    """One run of quarvel in a window: started in a session of its own, so that it has no
    controlling terminal and its console falls back to standard error, which is kept."""

    def __init__(self, xvfb, *arguments, user=None):
        self.xvfb = xvfb
        self.errors = tempfile.TemporaryFile()
        command = [QUARVEL, *arguments]
        if user is not None:
            command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, env=xvfb.env(), stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=self.errors,
                                        start_new_session=True)
        self.screen = Window(xvfb.env())
        self.window = None

    def run(self, *command):
        return self.screen.run(*command)

    def find_window(self, timeout=30):
        def visible():
            if self.process.poll() is not None:
                raise AssertionError(f"quarvel ended with {self.process.returncode} before its window "
                                     f"showed: {self.console_text()!r}")
            return self.screen.search(self.process.pid)

        self.window = wait_for(visible, timeout, "the window")
        self.screen.focus()
        return self.window

    def title(self):
        return self.screen.title()

    def window_size(self):
        return self.screen.size()

    def key(self, *keys):
        self.screen.keys(*keys)

    def key_down(self, name):
        self.screen.key_down(name)

    def key_up(self, name):
        self.screen.key_up(name)

    def screenshot(self):
        return self.screen.screenshot()

    def picture_indices_match(self, expected):
        """None when the window shows exactly the expected 320x200 picture, scaled to fill
        it with nearest neighbour; else a description of the first difference."""
        rows = self.screenshot()
        width, height = len(rows[0]), len(rows)
        for y in range(height):
            row = rows[y]
            source_row = y * HEIGHT // height * WIDTH
            for x in range(width):
                index = expected[source_row + x * WIDTH // width]
                if row[x] != PALETTE[index]:
                    return (f"window pixel ({x}, {y}) of {width}x{height} is {row[x]}, "
                            f"expected index {index} = {PALETTE[index]}")
        return None

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"quarvel did not end within {timeout} s")

    def window_gone(self):
        return self.screen.gone()

    def console_text(self):
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", "replace")

    def standard_output(self):
        self.output.seek(0)
        return self.output.read()

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


class Files(unittest.TestCase):
    """A test case with a private directory for the files it shows."""

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="quarvel-test-")
        os.chmod(self.directory, 0o755)

    def tearDown(self):
        shutil.rmtree(self.directory, ignore_errors=True)

    def write(self, name, data, mode=0o644):
        path = os.path.join(self.directory, name)
        with open(path, "wb") as out:
            out.write(data)
        os.chmod(path, mode)
        return path
