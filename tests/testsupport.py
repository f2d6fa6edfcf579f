"""What every test of the real programs needs: the VGA palette and the picture a file
should give, the program's words, polling with a clear failure, a private X server,
window dumps, and a real terminal (tmux)."""

import ast
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time

WIDTH, HEIGHT, PIXELS = 320, 200, 64000
PALETTE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data",
                            "vga-default-palette.txt")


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

TEXTS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer", "texts.h")


def program_text(name):
    """One of the program's texts (banner, usage, ...) as its code page 437 bytes, read from
    the one place the program itself takes it from."""
    with open(TEXTS_FILE) as source:
        found = re.search(r"\b%s_text\s*=\s*QUARVEL_TEXT\((\"(?:[^\"\\]|\\.)*\")\)" % name,
                          source.read())
    if found is None:
        raise AssertionError("no %s_text in %s" % (name, TEXTS_FILE))
    return ast.literal_eval("b" + found.group(1))


BANNER_CP437 = program_text("banner")
BANNER = BANNER_CP437.decode("cp437")
USAGE = program_text("usage").decode("cp437")


def expected_indices(data):
    """The colour index at each of the 64000 places once every whole pair is drawn."""
    picture = bytearray(PIXELS)
    for n in range(len(data) // 2):
        picture[n % PIXELS] = data[2 * n + 1]
    return picture


def wait_for(condition, timeout, what):
    """Polls condition until it gives something true; fails clearly after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.03)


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
            raise RuntimeError("Xvfb did not start")

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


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
        """The window's client area as rows of (red, green, blue)."""
        dump = subprocess.run(["xwd", "-silent", "-id", self.id], env=self.env,
                              capture_output=True, timeout=20, check=True).stdout
        return parse_xwd(dump)


def parse_xwd(data):
    """A true-colour window dump (xwd, ZPixmap) as rows of (red, green, blue)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, width, height = fields[0], fields[2], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise AssertionError("unexpected window dump format")
    start = header_size + 12 * colours
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        rows.append([tuple((value & mask) >> shift for mask, shift in zip(masks, shifts))
                     for value in (int.from_bytes(line[x * step:(x + 1) * step], order)
                                   for x in range(width))])
    return rows


class Tmux:
    """A real terminal of a given size on a tmux server of its own: the one driver every
    test uses to run a command in a terminal, type into it and read its screen back."""

    def __init__(self, columns=80, rows=25):
        self.directory = tempfile.mkdtemp(prefix="quarvel-tmux-")
        self.socket = os.path.join(self.directory, "socket")
        self.columns, self.rows = columns, rows

    def command(self, *arguments, check=True):
        env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *arguments],
                              env=env, check=check, capture_output=True, text=True,
                              timeout=20).stdout

    def start(self, *command, directory=None, **env):
        """Runs command (one string: a shell command) in the terminal."""
        settings = []
        for name, value in env.items():
            settings += ["-e", "%s=%s" % (name, value)]
        if len(command) == 1:
            command = ("sh", "-c", command[0])
        where = ["-c", directory] if directory else []
        self.command("new-session", "-d", "-x", str(self.columns), "-y", str(self.rows),
                     *where, *settings, *command)

    def capture(self, colours=False, trailing_spaces=False):
        """The screen's rows; trailing_spaces keeps them, as a picture of spaces needs."""
        options = (["-e"] if colours else []) + (["-N"] if trailing_spaces else [])
        return self.command("capture-pane", "-p", *options, "-t", "0")

    def show(self, variable):
        return self.command("display", "-p", "-t", "0", "#{%s}" % variable).strip()

    def cursor(self):
        return int(self.show("cursor_x")), int(self.show("cursor_y"))

    def send(self, *keys):
        self.command("send-keys", "-t", "0", *keys)

    def send_bytes(self, data):
        self.command("send-keys", "-t", "0", "-H", *("%02x" % b for b in data))

    def resize(self, columns, rows):
        self.command("resize-window", "-t", "0", "-x", str(columns), "-y", str(rows))

    def stop(self):
        self.command("kill-server", check=False)
        shutil.rmtree(self.directory, ignore_errors=True)
