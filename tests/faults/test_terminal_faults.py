"""The real program in a real terminal (tmux) against what can end or stall it: every
signal that ends a process, with and without job control, and display servers that
accept a connection and never answer.

Needs QUARVEL (the program) in the environment and tests/ on PYTHONPATH.
"""

import os
import signal
import socket
import tempfile
import threading
import unittest

from support.files import Files, random_bytes
from support.terminal import TIMEOUT, UPPER_HALF_BLOCK, Pane
from support.wait import wait_for
from support.window import Weston, Xvfb

FAILING_READ = os.path.abspath(os.environ["FAILING_READ"])


def ending_signals():
    """Every signal whose default action ends the process, bar SIGKILL, which no program
    can catch, and SIGINT, which is Ctrl+C."""
    stops_or_nothing = {signal.SIGCHLD, signal.SIGCONT, signal.SIGSTOP, signal.SIGTSTP,
                        signal.SIGTTIN, signal.SIGTTOU, signal.SIGURG, signal.SIGWINCH,
                        signal.SIGKILL, signal.SIGINT}
    named = [s for s in signal.Signals if s not in stops_or_nothing and s < signal.SIGRTMIN]
    return named + [signal.SIGRTMIN, signal.SIGRTMAX]


class Signals(unittest.TestCase):
    def test_every_ending_signal_gives_the_terminal_back_first(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 11))
        for job_control in (False, True):
            for number in ending_signals():
                name = signal.Signals(number).name if number in signal.Signals else str(number)
                with self.subTest(signal=name, job_control=job_control):
                    pane = Pane(self, path, job_control=job_control)
                    pane.wait_for_graphics()
                    os.kill(pane.pid, number)
                    self.assertEqual(pane.wait_for_exit(), 128 + number)
                    pane.assert_terminal_given_back(self)
                    self.assertNotIn("^C", pane.screen_text(), "only a break says ^C")
                    pane.close()


def children(pid):
    """The processes whose parent is pid."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(child) for child in f.read().split()]
    except OSError:
        return []


def alive(pid):
    """Whether the process runs (a zombie waits only to be reaped)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class StalledReads(unittest.TestCase):
    def test_a_read_that_never_returns_still_lets_the_user_end_the_program(self):
        # A stalled NFS or FUSE mount: one screen of data, then a read that never returns.
        path = Files(self).write("stalled.raw", random_bytes(256000, 14))
        ways = [("Esc", lambda pane: pane.send("Escape"), 0),
                ("Ctrl+C", lambda pane: pane.send("C-c"), 255),
                ("SIGINT", lambda pane: os.kill(pane.pid, signal.SIGINT), 255)]
        for name, leave, status in ways:
            with self.subTest(way=name):
                pane = Pane(self, path, LD_PRELOAD=FAILING_READ,
                            FAILING_READ_PATH=path, FAILING_READ_AFTER="128000",
                            FAILING_READ_HOW="stall")
                pane.wait_for_graphics()
                leave(pane)
                self.assertEqual(pane.wait_for_exit(), status)
                pane.assert_terminal_given_back(self)
                self.assertEqual("^C" in pane.screen_text(), status == 255)


class SilentListener:
    """A display server's socket that accepts connections and never says a word: an X
    display, or a Wayland one when wayland is set."""

    def __init__(self, wayland=False):
        self.directory = tempfile.mkdtemp(prefix="quarvel-silent-")
        if wayland:
            self.listener = socket.socket(socket.AF_UNIX)
            self.path = os.path.join(self.directory, "wayland-0")
            self.listener.bind(self.path)
            self.env = {"WAYLAND_DISPLAY": self.path}
        else:
            self.bind_x_display()
        self.listener.listen(8)
        self.connected = threading.Event()
        self.held = []
        threading.Thread(target=self.accept, daemon=True).start()

    def bind_x_display(self):
        for number in range(700, 800):
            path = f"/tmp/.X11-unix/X{number}"
            if os.path.exists(path) or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.listener = socket.socket(socket.AF_UNIX)
            try:
                self.listener.bind(path)
            except OSError:
                self.listener.close()
                continue
            self.path, self.env = path, {"DISPLAY": f":{number}"}
            return
        raise RuntimeError("no free X display number")

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)
            self.connected.set()

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()
        os.unlink(self.path)
        os.rmdir(self.directory)


class FrozenXvfb:
    """A real X server, stopped: the kernel accepts its connections, nobody answers."""

    def __init__(self):
        self.xvfb = Xvfb()
        self.env = {"DISPLAY": self.xvfb.display}
        self.xvfb.process.send_signal(signal.SIGSTOP)

    def close(self):
        self.xvfb.process.send_signal(signal.SIGCONT)
        self.xvfb.stop()


class SeatlessWeston:
    """A real Wayland server that answers but has no seat (weston's headless backend):
    SDL would crash on it."""

    def __init__(self):
        self.weston = Weston(headless=True)
        self.env = {"XDG_RUNTIME_DIR": self.weston.runtime,
                    "WAYLAND_DISPLAY": self.weston.socket}

    def close(self):
        self.weston.stop()


class SilentDisplays(unittest.TestCase):
    def servers(self):
        return [("silent X listener", SilentListener), ("stopped Xvfb", FrozenXvfb),
                ("silent Wayland socket", lambda: SilentListener(wayland=True)),
                ("Wayland server without a seat", SeatlessWeston)]

    def test_the_terminal_takes_over_from_a_display_that_never_answers_or_has_no_seat(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 12))
        for name, server_type in self.servers():
            with self.subTest(server=name):
                server = server_type()
                self.addCleanup(server.close)
                pane = Pane(self, path, **server.env)
                pane.wait_for_graphics()
                pane.send("a")
                self.assertEqual(pane.wait_for_exit(), 0)
                pane.assert_terminal_given_back(self)

    def test_the_child_that_asks_a_silent_x_server_ends_with_the_program(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 16))
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                server = SilentListener()
                self.addCleanup(server.close)
                pane = Pane(self, path, **server.env)
                self.assertTrue(server.connected.wait(TIMEOUT), "the program never asked the display")
                asking = children(pane.pid)
                self.assertEqual(len(asking), 1, "no child asks the X server")
                os.kill(pane.pid, number)
                self.assertEqual(pane.wait_for_exit(), 128 + number)
                wait_for(lambda: not alive(asking[0]), TIMEOUT, "the asking child to end")

    def test_ctrl_c_while_the_display_is_asked_ends_the_program_with_255(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 13))
        servers = [("silent X listener", SilentListener),
                   ("silent Wayland socket", lambda: SilentListener(wayland=True))]
        for name, server_type in servers:
            with self.subTest(server=name):
                server = server_type()
                self.addCleanup(server.close)
                # Under job control, so that the Ctrl+C reaches the program alone, not the shell.
                pane = Pane(self, path, job_control=True, **server.env)
                self.assertTrue(server.connected.wait(TIMEOUT), "the program never asked the display")
                pane.send("C-c")
                self.assertEqual(pane.wait_for_exit(), 255)
                pane.assert_terminal_given_back(self)
                shown = pane.screen_text()
                self.assertIn("^C", shown)
                self.assertNotIn("QUARVEL:", shown)
                self.assertEqual(pane.show("alternate_on"), "0")
                self.assertNotIn(UPPER_HALF_BLOCK, shown)


if __name__ == "__main__":
    unittest.main()
