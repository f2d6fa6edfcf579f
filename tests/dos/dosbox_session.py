"""Runs DOS programs in DOSBox under a private Xvfb and reads back what they left.

A session is one DOSBox start: a temporary C: drive holding QUARVEL.COM, the test
tools and the test's files, and a batch file that the test writes. DOSBox's own exit
code says nothing about the programs, so the batch records each exit code in a file.
"""

import os
import shutil
import subprocess
import tempfile
import time

from support.wait import wait_for
from support.window import Window


def exit_code_lines(name):
    """Batch lines that write the exit code of the program just run into name."""
    label = name.split(".")[0]
    return [
        f"if errorlevel 255 goto {label}a",
        f"if errorlevel 2 goto {label}b",
        f"if errorlevel 1 goto {label}c",
        f"echo 0 >{name}",
        f"goto {label}d",
        f":{label}a",
        f"echo 255 >{name}",
        f"goto {label}d",
        f":{label}b",
        f"echo other >{name}",
        f"goto {label}d",
        f":{label}c",
        f"echo 1 >{name}",
        f":{label}d",
    ]


class Session:
    """One DOSBox run over a batch of lines, on a fresh C: drive."""

    def __init__(self, x_server, program, tools_dir, batch_lines, files=None, cycles="max",
                 read_only=(), machine="svga_s3", cputype="auto"):
        self.x_server = x_server
        self.directory = tempfile.mkdtemp(prefix="quarvel-dosbox-")
        os.chmod(self.directory, 0o777)
        self.drive = os.path.join(self.directory, "c")
        os.mkdir(self.drive)
        os.chmod(self.drive, 0o777)
        shutil.copy(program, os.path.join(self.drive, "QUARVEL.COM"))
        for tool in ("SCREEN.COM", "KEYS.COM", "MEMSIZE.COM", "OLDKBD.COM", "SETUP.COM",
                     "VECTORS.COM", "BREAKER.COM", "PALETTE.COM", "PALSTATE.COM"):
            shutil.copy(os.path.join(tools_dir, tool), os.path.join(self.drive, tool))
        for name, contents in (files or {}).items():
            path = os.path.join(self.drive, name)
            if contents is None:
                os.mkdir(path)
                continue
            with open(path, "wb") as file:
                file.write(contents)
        for name in read_only:
            os.chmod(os.path.join(self.drive, name), 0o444)
        batch = ["@echo off"] + list(batch_lines) + ["exit"]
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="\r\n") as file:
            file.write("\n".join(batch) + "\n")
        self.configuration = os.path.join(self.directory, "dosbox.conf")
        with open(self.configuration, "w") as file:
            file.write(
                f"[dosbox]\nmachine={machine}\n"
                "[sdl]\noutput=surface\n"
                "[render]\nscaler=none\naspect=false\nframeskip=0\n"
                f"[cpu]\ncputype={cputype}\ncycles={cycles}\n"
                "[mixer]\nnosound=true\n"
                "[autoexec]\n"
                f"mount c {self.drive}\nc:\nRUN.BAT\n"
            )
        self.process = None
        self.window = None

    def start(self):
        """Starts DOSBox; as root it runs as nobody, so that file permissions hold."""
        environment = dict(os.environ, DISPLAY=self.x_server.display, SDL_AUDIODRIVER="dummy",
                           HOME=self.directory)
        command = ["dosbox", "-conf", self.configuration, "-noconsole"]
        if os.geteuid() == 0:
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        self.environment = environment
        self.screen = Window(environment)
        log = os.path.join(self.directory, "dosbox.log")
        with open(log, "w") as output:
            self.process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                            stdout=output, stderr=subprocess.STDOUT,
                                            cwd=self.directory)
        return self

    def top_level_window(self):
        """DOSBox's own window, which SDL keeps across video modes and reads keys from."""
        found = self.screen.search(self.process.pid, "dosbox")
        if found:
            self.window = found
        return found

    def find_window(self, timeout=20):
        self.window = wait_for(self.top_level_window, timeout, "the DOSBox window")
        return self.window

    def window_size(self):
        """The size of the screen DOSBox shows, or None while it has no window."""
        return self.screen.size() if self.top_level_window() is not None else None

    def wait_for_size(self, size, timeout=30):
        """Waits for the window to show a screen of that size (320x200 is mode 13h)."""
        return wait_for(lambda: self.window_size() == size, timeout, f"a {size} screen")

    def screenshot(self):
        """The window's pixels as rows of (red, green, blue)."""
        return self.screen.screenshot()

    def keys(self, *names):
        if self.window is None:
            self.find_window()
        self.screen.keys(*names, delay=50)

    def key_down(self, name):
        """A key pressed and kept down until key_up."""
        if self.window is None:
            self.find_window()
        self.screen.key_down(name)

    def key_up(self, name):
        self.screen.key_up(name)

    def hold_key(self, name):
        """A key held down for a moment, as a person presses it."""
        if self.window is None:
            self.find_window()
        self.screen.key_down(name)
        time.sleep(0.15)
        self.screen.key_up(name)

    def wait_for_exit(self, timeout=60):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.stop()
            raise AssertionError(f"DOSBox did not finish the batch within {timeout} s")

    def run(self, timeout=60):
        self.start()
        self.wait_for_exit(timeout)
        return self

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def remove(self):
        self.stop()
        shutil.rmtree(self.directory, ignore_errors=True)

    def read(self, name):
        """A file the programs wrote; DOS names are upper case on the host."""
        with open(os.path.join(self.drive, name.upper()), "rb") as file:
            return file.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.drive, name.upper()))

    def exit_code(self, name):
        try:
            text = self.read(name).decode("ascii").strip()
        except FileNotFoundError:
            raise AssertionError(f"{name} was not written: the batch did not get past the program")
        return int(text) if text.isdigit() else text

    def text_screen(self, name):
        return TextScreen(self.read(name))

    def waiting_keys(self, name):
        """The keystrokes that were left in the BIOS buffer, as (scan code, character)."""
        data = self.read(name)
        return [(data[i + 1], data[i]) for i in range(0, len(data), 2)]


class TextScreen:
    """What SCREEN.COM saw: mode, size, cursor, and the page on display with its cells."""

    def __init__(self, data):
        self.mode, self.columns, self.rows, cursor_row, cursor_column, self.page = data[:6]
        self.cursor = (cursor_row, cursor_column)
        cells = data[6:]
        self.characters = cells[0::2]
        self.attributes = cells[1::2]

    def row(self, number):
        start = number * self.columns
        return self.characters[start:start + self.columns]

    def row_attributes(self, number):
        start = number * self.columns
        return self.attributes[start:start + self.columns]
