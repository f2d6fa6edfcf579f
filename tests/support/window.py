"""Windows on a private X server: the server (Xvfb), a Wayland compositor nested in it
(weston), one driver that finds a program's window, types into it and reads it back
(xdotool, xwininfo, xwd), and quarvel run in a window."""

import os
import shutil
import signal
import struct
import subprocess
import tempfile

from support.program import HEIGHT, PALETTE, WIDTH, expected_indices, quarvel
from support.wait import wait_for


class Xvfb:
    """A private X server. It must not reset when its last client leaves: a client that
    connects during the reset is dropped, and the next test's window would fail to open
    now and then."""

    def __init__(self, screen="1280x1024x24", arguments=()):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset", *arguments],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as number:
            self.display = ":" + number.readline().strip()
        if self.display == ":":
            self.process.kill()
            self.process.wait()
            raise RuntimeError("Xvfb did not start")

    def env(self, **extra):
        """The environment of a client of this server, and no other display."""
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Weston:
    """A Wayland compositor of its own, Debian's weston, in a runtime directory of its own:
    nested in an Xvfb as one X window (the x11 backend), with a seat whose keyboard is that
    window's; or headless, with no seat at all. Its kiosk shell gives the one window the
    whole output and the keyboard. Its clients get WAYLAND_DISPLAY and no DISPLAY."""

    def __init__(self, xvfb=None, headless=False):
        self.runtime = tempfile.mkdtemp(prefix="quarvel-weston-")
        self.socket = "wayland-quarvel"
        backend = "headless-backend.so" if headless else "x11-backend.so"
        env = dict(xvfb.env() if xvfb is not None else os.environ, XDG_RUNTIME_DIR=self.runtime)
        # No on-screen keyboard: weston starts one as an input method, which may take the
        # keyboard from a window. No screen lock either.
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as out:
            out.write("[core]\nidle-time=0\n[input-method]\npath=\n[shell]\nlocking=false\n")
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["weston", f"--backend={backend}", "--shell=kiosk-shell.so", f"--socket={self.socket}",
             f"--config={config}", "--width=1024", "--height=768"],
            env=env, stdout=self.log, stderr=self.log, start_new_session=True)
        self.window = None
        path = os.path.join(self.runtime, self.socket)
        wait_for(lambda: self.process.poll() is not None or os.path.exists(path), 30,
                 "weston's socket")
        if self.process.poll() is not None:
            self.log.seek(0)
            raise RuntimeError("weston did not start: " + self.log.read().decode(errors="replace"))
        if xvfb is not None:
            # The x11 backend's window says no process id, but its class.
            self.window = Window(xvfb.env())
            wait_for(lambda: self.window.search_class("^Weston Compositor$"), 30,
                     "weston's window")
            # The X server's focus on weston's window from the start: while it follows the
            # pointer, a click or a key moves it, and weston takes the keyboard from its
            # windows meanwhile.
            self.window.focus()

    def env(self, **extra):
        """The environment of a client of this compositor alone."""
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        env.pop("DISPLAY", None)
        env.update(extra)
        return env

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Window:
    """A program's top-level window on an X server: the one driver the window tests and the
    DOSBox tests use to find it, type into it and read it back."""

    def __init__(self, env):
        self.env = env
        self.id = None

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=20)

    def search(self, pid, window_class=None):
        """The first visible window of the process (and class), or None; kept as self.id."""
        found = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                         *(["--class", window_class] if window_class else [])).stdout.split()
        if found:
            self.id = found[0]
        return found[0] if found else None

    def search_class(self, pattern):
        """The first visible window whose class matches, or None; kept as self.id."""
        found = self.run("xdotool", "search", "--onlyvisible", "--class", pattern).stdout.split()
        if found:
            self.id = found[0]
        return found[0] if found else None

    def focus(self):
        self.run("xdotool", "windowfocus", "--sync", self.id)

    def keys(self, *names, delay=None):
        """Types keys into the focused window, not at the window itself: xdotool would give
        up on a window that closes between a key's press and its release, and leave the key
        down in the server for the next test."""
        self.focus()
        self.run("xdotool", "key", *(["--delay", str(delay)] if delay else []), *names)

    def key_down(self, name):
        self.focus()
        self.run("xdotool", "keydown", name)

    def key_up(self, name):
        self.run("xdotool", "keyup", name)

    def title(self):
        return self.run("xdotool", "getwindowname", self.id).stdout.rstrip("\n")

    def size(self):
        """The window's (width, height), or None when it is gone."""
        info = self.run("xwininfo", "-id", self.id).stdout
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        if "Width" not in fields:
            return None
        return int(fields["Width"]), int(fields["Height"])

    def gone(self):
        return self.run("xwininfo", "-id", self.id).returncode != 0

    def screenshot(self):
        """The window's client area as rows of (red, green, blue), each colour with the
        bits the window has of it (5 or 6 on a 16-bit screen) as the high bits of a byte."""
        dump = subprocess.run(["xwd", "-silent", "-id", self.id], env=self.env,
                              capture_output=True, timeout=20, check=True).stdout
        return parse_xwd(dump)


def colour_bits(data):
    """The bits of red, green and blue in a window dump (xwd)."""
    masks = struct.unpack(">25I", data[:100])[14:17]
    return tuple(bin(mask).count("1") for mask in masks)


def parse_xwd(data):
    """A true-colour window dump (xwd, ZPixmap) as rows of (red, green, blue), each colour's
    bits as the high bits of a byte."""
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, width, height = fields[0], fields[2], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (16, 24, 32):
        raise AssertionError("unexpected window dump format")
    start = header_size + 12 * colours
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    widen = [8 - bin(mask).count("1") for mask in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        rows.append([tuple(((value & mask) >> shift) << left
                           for mask, shift, left in zip(masks, shifts, widen))
                     for value in (int.from_bytes(line[x * step:(x + 1) * step], order)
                                   for x in range(width))])
    return rows


def reduced(colour, bits):
    """A colour as a screen with these bits of each of red, green and blue shows it."""
    return tuple(value >> (8 - n) << (8 - n) for value, n in zip(colour, bits))


class Viewer:
    """One run of quarvel in a window: started in a session of its own, so that it has no
    controlling terminal and its console falls back to standard error, which is kept.
    prefix starts it through another command (nohup, a shell); user runs it as that user;
    env adds to its environment."""

    def __init__(self, xvfb, *arguments, prefix=(), user=None, **env):
        self.program = quarvel()
        self.prefix = list(prefix)
        command = [*self.prefix, self.program, *arguments]
        if user is not None:
            # setpriv starts the program in its own place: its process stays the program's.
            command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                       *command]
        self.errors = tempfile.TemporaryFile()
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, env=xvfb.env(**env), stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=self.errors,
                                        start_new_session=True)
        self.screen = Window(xvfb.env())
        self.window = None

    def program_pid(self):
        """The program's own process id, under whatever started it; None until it runs."""
        if not self.prefix:
            return self.process.pid
        found = subprocess.run(["pgrep", "-s", str(self.process.pid), "-x",
                                os.path.basename(self.program)[:15]],
                               capture_output=True, text=True).stdout.split()
        return int(found[0]) if found else None

    def run(self, *command):
        return self.screen.run(*command)

    def find_window(self, timeout=30):
        pid = wait_for(self.program_pid, timeout, "the program")

        def visible():
            if self.process.poll() is not None:
                raise AssertionError(f"quarvel ended with {self.process.returncode} before its "
                                     f"window showed: {self.console_text()!r}")
            return self.screen.search(pid)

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
        dump = subprocess.run(["xwd", "-silent", "-id", self.screen.id], env=self.screen.env,
                              capture_output=True, timeout=20, check=True).stdout
        rows, bits = parse_xwd(dump), colour_bits(dump)
        palette = [reduced(colour, bits) for colour in PALETTE]
        width, height = len(rows[0]), len(rows)
        for y in range(height):
            row = rows[y]
            source_row = y * HEIGHT // height * WIDTH
            for x in range(width):
                index = expected[source_row + x * WIDTH // width]
                if row[x] != palette[index]:
                    return (f"window pixel ({x}, {y}) of {width}x{height} is {row[x]}, "
                            f"expected index {index} = {palette[index]}")
        return None

    def wait_for_picture(self, expected, timeout, what):
        """Waits until the window shows the expected picture; a time-out says the last
        difference seen."""
        difference = None

        def shown():
            nonlocal difference
            difference = self.picture_indices_match(expected)
            return difference is None

        try:
            wait_for(shown, timeout, what)
        except AssertionError as failure:
            raise AssertionError(f"{failure}: {difference}") from None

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


def show_then_end(xvfb, path, data, timeout=10, **options):
    """Runs quarvel on path in a window until it shows the picture data gives, then ends the
    hold with a key; returns the exit code and what it said on its console. options go to
    Viewer."""
    viewer = Viewer(xvfb, path, **options)
    try:
        viewer.find_window()
        viewer.wait_for_picture(expected_indices(data), timeout, "the whole picture")
        viewer.key("space")
        return viewer.wait_exit(), viewer.console_text()
    finally:
        viewer.kill()
