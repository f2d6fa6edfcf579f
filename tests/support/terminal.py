"""Real terminals: tmux for what the user sees and the keys, quarvel in a tmux pane, and a
pseudo-terminal of the test's own for every byte a program writes."""

import fcntl
import os
import pty
import re
import shutil
import struct
import subprocess
import tempfile
import termios
import time

from support.program import quarvel
from support.wait import wait_for

UPPER_HALF_BLOCK = "\u2580"
# How long a program in a terminal is given to start, to draw or to end.
TIMEOUT = 15.0


def environment_without_display(**extra):
    """The tests' environment with no display and no terminal settings of their own, so
    that the terminal is the program's screen."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM", "TMUX")}
    env.update(extra)
    return env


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


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def sgr_colour(params, i):
    """The colour that starts at params[i] (38 or 48), and the index after it."""
    if params[i + 1] == 2:
        return ("rgb", tuple(params[i + 2:i + 5])), i + 5
    return ("xterm", params[i + 2]), i + 3


def parse_capture(text):
    """capture-pane -p -e output as {(column, row): (character, fg, bg)}; a colour is
    ("rgb", (r, g, b)), ("xterm", index) or None for the terminal's own."""
    cells = {}
    fg = bg = None
    for row, line in enumerate(text.split("\n")):
        column, position = 0, 0
        while position < len(line):
            match = SGR.match(line, position)
            if match is None:
                cells[(column, row)] = (line[position], fg, bg)
                column += 1
                position += 1
                continue
            position = match.end()
            params = [int(p) if p else 0 for p in match.group(1).split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg = bg = None
                elif p in (38, 48):
                    value, i = sgr_colour(params, i)
                    if p == 38:
                        fg = value
                    else:
                        bg = value
                    continue
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    fg = ("xterm", p - 30 if p < 90 else p - 82)
                elif 40 <= p <= 47 or 100 <= p <= 107:
                    bg = ("xterm", p - 40 if p < 100 else p - 92)
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                i += 1
    return cells


def differences(expected, shown, limit=5):
    wrong = [(place, want, shown.get(place)) for place, want in sorted(expected.items())
             if shown.get(place) != want]
    lines = ["cell %s: want %s, shown %s" % item for item in wrong[:limit]]
    return "%d of %d cells differ\n%s" % (len(wrong), len(expected), "\n".join(lines))


# The shell in the pane notes the terminal's modes before and after, the program's
# process id and its exit status, then stays so that the screen can be read.
PANE_SCRIPT = """\
ulimit -c 0
stty -a > before
sh -c 'echo $$ > pid.new && mv pid.new pid && exec "$0" "$@"' "$QUARVEL" "$1"
status=$?
stty -a > after
echo $status > status.new && mv status.new status
exec sleep 600
"""


class InTmux:
    """What a tmux pane of its own server offers a test, whatever runs in it: its screen,
    its keys, and the files left in its directory."""

    def __init__(self, test, columns, rows):
        self.terminal = Tmux(columns, rows)
        test.addCleanup(self.terminal.stop)
        self.directory = self.terminal.directory

    def read_file(self, name):
        try:
            with open(os.path.join(self.directory, name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return None

    def screen_text(self):
        return self.terminal.capture()

    def show(self, variable):
        return self.terminal.show(variable)

    def send(self, *keys):
        self.terminal.send(*keys)

    def wait_for_graphics(self):
        wait_for(lambda: self.show("alternate_on") == "1", TIMEOUT, "the alternate screen")
        wait_for(lambda: UPPER_HALF_BLOCK in self.screen_text(), TIMEOUT, "the first frame")


class Pane(InTmux):
    """quarvel FILE in a tmux pane of its own server, under sh with or without job control,
    with no display unless the test names one in env."""

    def __init__(self, test, file_name, columns=80, rows=25, colorterm="truecolor",
                 job_control=False, **env):
        super().__init__(test, columns, rows)
        script = os.path.join(self.directory, "pane.sh")
        with open(script, "w") as out:
            out.write(PANE_SCRIPT)
        settings = {"QUARVEL": quarvel()}
        if colorterm:
            settings["COLORTERM"] = colorterm
        settings.update(env)
        self.terminal.start("env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "COLORTERM",
                            *("%s=%s" % item for item in settings.items()),
                            "sh", "-m" if job_control else "+m", script, file_name,
                            directory=self.directory)
        self.pid = int(wait_for(lambda: self.read_file("pid"), TIMEOUT, "the program to start"))

    def close(self):
        self.terminal.stop()

    def cells(self):
        return parse_capture(self.terminal.capture(colours=True, trailing_spaces=True))

    def send_bytes(self, data):
        self.terminal.send_bytes(data)

    def resize(self, columns, rows):
        self.terminal.resize(columns, rows)

    def wait_for_picture(self, expected, timeout=TIMEOUT):
        """Polls until the pane shows the expected cells; fails with the differences."""
        deadline = time.monotonic() + timeout
        while True:
            shown = self.cells()
            if all(shown.get(place) == want for place, want in expected.items()):
                return shown
            if time.monotonic() > deadline:
                raise AssertionError("picture never shown: " + differences(expected, shown))
            time.sleep(0.05)

    def running(self):
        return self.read_file("status") is None

    def wait_for_exit(self):
        return int(wait_for(lambda: self.read_file("status"), TIMEOUT, "the program to end"))

    def modes(self, name):
        # The size is no mode: a test may resize the terminal meanwhile.
        return re.sub(r"rows \d+; columns \d+; ", "", self.read_file(name))

    def assert_terminal_given_back(self, test):
        test.assertEqual(self.modes("before"), self.modes("after"), "stty -a differs")
        test.assertEqual(self.show("alternate_on"), "0", "still on the alternate screen")
        test.assertEqual(self.show("cursor_flag"), "1", "the cursor stays hidden")
        test.assertNotIn(UPPER_HALF_BLOCK, self.screen_text(), "the picture is left on screen")


def start_on_own_pty(test, command, env, columns=80, rows=25, shell=None):
    """Starts command on a pseudo-terminal of the test's own, of the given size, in a
    session of its own; returns its pid and the terminal's master side, which is closed
    when the test ends. With shell, the child calls shell(command, env) instead of
    starting command itself: a stand-in for a shell that runs it as a job."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            if shell is not None:
                shell(command, env)
            else:
                os.execve(command[0], command, env)
        finally:
            os._exit(127)
    test.addCleanup(os.close, master)
    return pid, master


def process_state(pid):
    """The process's state letter from /proc (R, S, T for stopped, Z...), or None once it
    is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


class Shell(InTmux):
    """An interactive shell with job control (bash) in a tmux pane of its own server, as a
    user has one: commands are typed in, and what they start is followed through /proc and
    the files they leave in the pane's directory. No display, unless env names one."""

    def __init__(self, test, columns=80, rows=25, **env):
        super().__init__(test, columns, rows)
        settings = {"QUARVEL": quarvel(), "COLORTERM": "truecolor", "PS1": "$ ",
                    "HISTFILE": "/dev/null"}
        settings.update(env)
        self.terminal.start("env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "COLORTERM",
                            *("%s=%s" % item for item in settings.items()),
                            "bash", "--norc", "--noprofile", "-i", directory=self.directory)
        self.jobs = 0
        wait_for(lambda: self.screen_text().strip().endswith("$"), TIMEOUT, "the prompt")

    def type(self, line):
        """Types a command line and Enter."""
        self.terminal.command("send-keys", "-t", "0", "-l", line)
        self.terminal.send("Enter")

    def start(self, command):
        """Types a command line that runs quarvel with the arguments in command (a string for
        the shell, such as "FILE &") as a job of its own; returns its pid."""
        self.jobs += 1
        name = "job%d.pid" % self.jobs
        self.type("sh -c 'echo $$ > %s.new && mv %s.new %s && exec \"$QUARVEL\" \"$@\"' quarvel %s"
                  % (name, name, name, command))
        return int(wait_for(lambda: self.read_file(name), TIMEOUT, "the job to start"))

    def remove_file(self, name):
        try:
            os.unlink(os.path.join(self.directory, name))
        except FileNotFoundError:
            pass

    def modes(self, name):
        """The terminal's modes as a command run by the shell finds them (stty -a), the
        size left out."""
        self.remove_file(name)
        self.type("stty -a > %s.new && mv %s.new %s" % (name, name, name))
        text = wait_for(lambda: self.read_file(name), TIMEOUT, "stty")
        return re.sub(r"rows \d+; columns \d+; ", "", text)

    def wait_for_state(self, pid, states, what):
        """Waits until the process's state is one of states (None: gone)."""
        return wait_for(lambda: process_state(pid) in states or None, TIMEOUT, what)

    def wait_for_prompt_screen(self):
        """Waits until the shell's screen is back: the alternate screen left, the cursor
        shown."""
        wait_for(lambda: self.show("alternate_on") == "0" and self.show("cursor_flag") == "1",
                 TIMEOUT, "the shell's screen")
