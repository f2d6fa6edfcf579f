"""Drives the real quarvel: a real X server (Xvfb), real key events (xdotool), the
window's picture read back (xwd), and real terminals (tmux)."""

import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

QUARVEL = os.environ.get("QUARVEL", "quarvel")
HERE = os.path.dirname(os.path.abspath(__file__))
PALETTE_FILE = os.path.join(HERE, "..", "data", "vga-default-palette.txt")
WIDTH, HEIGHT, PIXELS = 320, 200, 64000


def load_palette():
    """The default palette as 8-bit (red, green, blue), widened as the VGA shows it."""
    palette = []
    with open(PALETTE_FILE) as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                _, *rgb = (int(field) for field in line.split())
                palette.append(tuple((v << 2) | (v >> 4) for v in rgb))
    assert len(palette) == 256
    return palette


PALETTE = load_palette()


def expected_indices(data):
    """The colour index at each of the 64000 places once every whole pair is drawn."""
    picture = bytearray(PIXELS)
    pairs = len(data) // 2
    for n in range(pairs):
        picture[n % PIXELS] = data[2 * n + 1]
    return picture


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError(f"timed out after {timeout} s waiting for {what}")


class Xvfb:
    """A private X server for one test module. It must not reset when its last client
    leaves: a client that connects during the reset is dropped, and the next test's
    window would fail to open now and then."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as number:
            self.display = ":" + number.readline().strip()
        if self.display == ":":
            raise RuntimeError("Xvfb did not start")

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def run(self, *command, **kwargs):
        return subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=20,
                              **kwargs)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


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
        self.window = None

    def find_window(self, timeout=30):
        def visible():
            if self.process.poll() is not None:
                raise AssertionError(f"quarvel ended with {self.process.returncode} before its window "
                                     f"showed: {self.console_text()!r}")
            found = self.xvfb.run("xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.process.pid)).stdout.split()
            return found[0] if found else None

        self.window = wait_for(visible, timeout, "the window")
        self.xvfb.run("xdotool", "windowfocus", "--sync", self.window)
        return self.window

    def title(self):
        return self.xvfb.run("xdotool", "getwindowname", self.window).stdout.rstrip("\n")

    def window_size(self):
        info = self.xvfb.run("xwininfo", "-id", self.window).stdout
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        return int(fields["Width"]), int(fields["Height"])

    def key(self, *keys):
        """Types keys into the focused window. They are not aimed at the window itself:
        xdotool would give up on a window that closes between a key's press and its
        release, and leave the key down in the server for the next test."""
        self.xvfb.run("xdotool", "windowfocus", "--sync", self.window)
        self.xvfb.run("xdotool", "key", *keys)

    def screenshot(self):
        """The window's client area as rows of (red, green, blue)."""
        dump = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.xvfb.env(),
                              capture_output=True, timeout=20, check=True).stdout
        return parse_xwd(dump)

    def picture_indices_match(self, expected):
        """None when the window shows exactly the expected 320x200 picture, scaled to fill
        it with nearest neighbour; else a description of the first difference."""
        width, height, rows = self.screenshot()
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
        return self.xvfb.run("xwininfo", "-id", self.window).returncode != 0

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


def parse_xwd(dump):
    header = struct.unpack(">25I", dump[:100])
    header_size, _, _, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14:17]
    colours = header[19]
    if bits_per_pixel != 32:
        raise AssertionError(f"xwd gave {bits_per_pixel} bits a pixel")
    start = header_size + 12 * colours
    shifts = [mask.bit_length() - 8 for mask in (red_mask, green_mask, blue_mask)]
    word = "<I" if byte_order == 0 else ">I"
    rows = []
    for y in range(height):
        line = dump[start + y * bytes_per_line: start + y * bytes_per_line + 4 * width]
        values = struct.unpack(f"{word[0]}{width}I", line)
        rows.append([((v & red_mask) >> shifts[0], (v & green_mask) >> shifts[1],
                      (v & blue_mask) >> shifts[2]) for v in values])
    return width, height, rows


class Tmux:
    """A real terminal of a given size, its screen read back with colours."""

    def __init__(self, columns=80, rows=25):
        self.directory = tempfile.mkdtemp(prefix="quarvel-tmux-")
        self.socket = os.path.join(self.directory, "socket")
        self.columns, self.rows = columns, rows

    def start(self, shell_command, **env):
        environment = " ".join(f"-e {name}={value}" for name, value in env.items()).split()
        subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", str(self.columns), "-y", str(self.rows), *environment,
                        "sh", "-c", shell_command], check=True, timeout=20)

    def capture(self, colours=False):
        command = ["tmux", "-S", self.socket, "capture-pane", "-p", "-t", "0"]
        if colours:
            command.insert(-2, "-e")
        return subprocess.run(command, capture_output=True, text=True, timeout=20).stdout

    def cursor(self):
        shown = subprocess.run(["tmux", "-S", self.socket, "display", "-p", "-t", "0",
                                "#{cursor_x} #{cursor_y}"], capture_output=True, text=True,
                               timeout=20).stdout.split()
        return int(shown[0]), int(shown[1])

    def stop(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True, timeout=20)
        shutil.rmtree(self.directory, ignore_errors=True)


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
