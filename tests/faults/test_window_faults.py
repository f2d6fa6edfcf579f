"""The desktop program in a real window against hostile input: failing reads, files that
say they are empty, names that hide or run long, a FIFO nobody writes to, and signals a
parent chose to ignore.

Needs QUARVEL (the program) and FAILING_READ (the LD_PRELOAD library) in the environment
and tests/ on PYTHONPATH.
"""

import errno
import os
import signal
import socket
import subprocess
import sys
import time
import unittest

from support.files import Files, random_bytes
from support.program import expected_indices
from support.wait import wait_for
from support.terminal import TIMEOUT, Pane
from support.window import Viewer, Window, Xvfb, show_then_end

FAILING_READ = os.path.abspath(os.environ["FAILING_READ"])
xvfb = None


def setUpModule():
    global xvfb
    xvfb = Xvfb()


def tearDownModule():
    xvfb.stop()


def waiting_in(pid):
    """What the process waits for in the kernel, as /proc names it."""
    try:
        with open(f"/proc/{pid}/wchan") as f:
            return f.read()
    except OSError:
        return ""


class Data(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def test_a_read_error_part_way_keeps_the_picture_then_says_so_and_fails(self):
        data = random_bytes(128000, 1)
        for good_bytes in [0, 3001, 40000]:
            with self.subTest(good_bytes=good_bytes):
                path = self.files.write("disk.raw", data)
                run = Viewer(xvfb, path, LD_PRELOAD=FAILING_READ, FAILING_READ_PATH=path,
                          FAILING_READ_AFTER=str(good_bytes))
                try:
                    run.find_window()
                    expected = expected_indices(data[:good_bytes])
                    run.wait_for_picture(expected, 10, "the picture read before the error")
                    time.sleep(0.3)
                    self.assertIsNone(run.process.poll(), "the picture is not held")
                    run.key("space")
                    self.assertEqual(run.wait_exit(), 1)
                    self.assertEqual(run.console_text(),
                                     f"QUARVEL: cannot read {path}: input/output error\n")
                finally:
                    run.kill()

    def test_a_read_error_is_called_by_the_systems_own_reason(self):
        path = self.files.write("remote.raw", random_bytes(4000, 2))
        for error, reason in [(errno.EIO, "input/output error"),
                              (errno.ESTALE, "stale file handle"),
                              (errno.ETIMEDOUT, "connection timed out")]:
            with self.subTest(reason=reason):
                run = Viewer(xvfb, path, LD_PRELOAD=FAILING_READ, FAILING_READ_PATH=path,
                             FAILING_READ_AFTER="1000", FAILING_READ_ERRNO=str(error))
                try:
                    run.find_window()
                    run.key("space")
                    self.assertEqual(run.wait_exit(), 1)
                    self.assertEqual(run.console_text(), f"QUARVEL: cannot read {path}: {reason}\n")
                finally:
                    run.kill()

    def test_a_read_that_never_returns_still_lets_the_user_end_the_program(self):
        # A stalled NFS or FUSE mount: one screen of data, then a read that never returns.
        data = random_bytes(256000, 2)
        path = self.files.write("stalled.raw", data)
        expected = expected_indices(data[:128000])
        close = lambda run: run.run(os.environ["CLOSE_WINDOW"], run.window)
        ways = [("Esc", lambda run: run.key("Escape"), 0, ""),
                ("closing the window", close, 0, ""),
                ("Ctrl+C", lambda run: run.key("ctrl+c"), 255, "^C\n"),
                ("SIGINT", lambda run: run.process.send_signal(signal.SIGINT), 255, "^C\n")]
        for name, leave, status, said in ways:
            if name == "closing the window" and not os.environ.get("CLOSE_WINDOW"):
                continue
            with self.subTest(way=name):
                run = Viewer(xvfb, path, LD_PRELOAD=FAILING_READ, FAILING_READ_PATH=path,
                             FAILING_READ_AFTER="128000", FAILING_READ_HOW="stall")
                try:
                    run.find_window()
                    run.wait_for_picture(expected, 10, "the picture read before the read that stalls")
                    leave(run)
                    self.assertEqual(run.wait_exit(), status)
                    self.assertEqual(run.console_text(), said)
                finally:
                    run.kill()

    def test_a_file_that_says_it_is_empty_is_read_to_its_end(self):
        # /proc/PID/cmdline: size 0 to stat, the arguments to read.
        words = [random_bytes(3000, 7).replace(b"\0", b"x"), b"tail"]
        holder = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)", *words])
        try:
            path = f"/proc/{holder.pid}/cmdline"

            def arguments():
                with open(path, "rb") as f:
                    data = f.read()
                return data if data.endswith(b"\0tail\0") else None

            data = wait_for(arguments, 10, "the holder's arguments")
            self.assertEqual(os.stat(path).st_size, 0)
            self.assertEqual(show_then_end(xvfb, path, data), (0, ""))
        finally:
            holder.kill()
            holder.wait()


class Names(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def test_a_long_name_keeps_its_end_in_the_title_and_whole_in_messages(self):
        deep = self.files.directory
        for level in range(4):
            deep = os.path.join(deep, f"{level}" * 200)
            os.mkdir(deep)
        path = os.path.join(deep, "the-file's-own-name.raw")
        with open(path, "wb") as out:
            out.write(random_bytes(2000, 3))
        run = Viewer(xvfb, path)
        try:
            run.find_window()
            title = run.title()
            self.assertTrue(title.startswith("QUARVEL - \u2026"), title)
            self.assertTrue(path.endswith(title[len("QUARVEL - \u2026"):]), title)
            self.assertTrue(title.endswith("/the-file's-own-name.raw"), title)
            self.assertLess(len(title.encode()), 512)
            run.key("space")
            self.assertEqual(run.wait_exit(), 0)
        finally:
            run.kill()
        missing = path + "-missing"
        run = Viewer(xvfb, missing)
        self.assertEqual(run.wait_exit(), 1)
        self.assertEqual(run.console_text(),
                         f"QUARVEL: cannot open {missing}: no such file or directory\n")

    def test_invisible_format_characters_are_escaped_in_the_title_and_the_message(self):
        name = "photo\u202egnp.raw"  # shows as "photowar.png" unescaped
        shown = "photo\\xE2\\x80\\xAEgnp.raw"
        path = self.files.write(name, random_bytes(1000, 4))
        run = Viewer(xvfb, path)
        try:
            run.find_window()
            self.assertEqual(run.title(), f"QUARVEL - {self.files.directory}/{shown}")
            run.key("space")
            self.assertEqual(run.wait_exit(), 0)
        finally:
            run.kill()
        for hidden, escaped in [("\u2066", "\\xE2\\x81\\xA6"), ("\u200b", "\\xE2\\x80\\x8B"),
                                ("\ufeff", "\\xEF\\xBB\\xBF"), ("\u061c", "\\xD8\\x9C")]:
            with self.subTest(escaped=escaped):
                run = Viewer(xvfb, f"a{hidden}b.raw")
                self.assertEqual(run.wait_exit(), 1)
                self.assertEqual(run.console_text(),
                                 f"QUARVEL: cannot open a{escaped}b.raw: "
                                 "no such file or directory\n")

    def test_what_cannot_be_opened_is_called_by_the_systems_own_reason(self):
        plain = self.files.write("plain.raw", b"ab")
        loop = os.path.join(self.files.directory, "loop")
        os.symlink(loop, loop)
        listening = socket.socket(socket.AF_UNIX)
        self.addCleanup(listening.close)
        sock = os.path.join(self.files.directory, "socket")
        listening.bind(sock)
        cases = [("a file's name with a slash after it", plain + "/", "not a directory"),
                 ("a file under a file", plain + "/x", "not a directory"),
                 ("a link to itself", loop, "too many levels of symbolic links"),
                 ("a socket", sock, "no such device or address")]
        for case, name, reason in cases:
            with self.subTest(case=case):
                run = Viewer(xvfb, name)
                self.assertEqual(run.wait_exit(), 1)
                self.assertEqual(run.console_text(), f"QUARVEL: cannot open {name}: {reason}\n")

    def test_a_name_too_long_for_the_system_is_called_so(self):
        for name in ["n" * 300, "/".join(["d" * 250] * 20)]:
            with self.subTest(length=len(name)):
                run = Viewer(xvfb, name)
                self.assertEqual(run.wait_exit(), 1)
                self.assertEqual(run.console_text(),
                                 f"QUARVEL: cannot open {name}: the name is too long\n")


@unittest.skipIf(os.environ.get("PROGRAM_HAS_X11") == "0",
                 "built without X11: a broken X connection is SDL's and Xlib's to report")
class DisplayGone(unittest.TestCase):
    """The X server ends under the window (a crash, an ssh -X link that drops)."""

    def setUp(self):
        self.files = Files(self)

    def test_the_x_server_ending_while_drawing_or_holding_is_one_line_and_exit_1(self):
        held = self.files.write("a.raw", random_bytes(4000, 9))
        for case, name in [("drawing", "/dev/urandom"), ("holding", held)]:
            with self.subTest(case=case):
                own = Xvfb()
                run = Viewer(own, name)
                try:
                    run.find_window()
                    if case == "holding":
                        wait_for(lambda: run.title() == f"QUARVEL - {held}", 10, "the hold")
                    own.process.kill()
                    own.process.wait()
                    self.assertEqual(run.wait_exit(), 1)
                    self.assertEqual(run.console_text(), "QUARVEL: lost the display: the "
                                     f"connection to the X server {own.display} broke\n")
                finally:
                    run.kill()

    def test_the_terminal_it_was_started_from_is_given_back(self):
        own = Xvfb()
        pane = Pane(self, "/dev/urandom", DISPLAY=own.display)
        window = Window(own.env())
        wait_for(lambda: window.search(pane.pid), TIMEOUT, "the window")
        own.process.kill()
        own.process.wait()
        self.assertEqual(pane.wait_for_exit(), 1)
        pane.assert_terminal_given_back(self)
        lines = [line for line in pane.screen_text().splitlines() if line.strip()]
        self.assertEqual(lines, ["QUARVEL: lost the display: the connection to the X server "
                                 f"{own.display} broke"])


class Interruptions(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def test_ctrl_c_while_a_fifo_waits_for_a_writer_is_only_a_break(self):
        path = os.path.join(self.files.directory, "fifo")
        os.mkfifo(path)
        run = Viewer(xvfb, path)
        try:
            # The program blocks in open; the FIFO then has a reader.
            wait_for(lambda: any(w in waiting_in(run.process.pid) for w in ("partner", "fifo")), 10,
                     "the program to wait in open")
            run.process.send_signal(signal.SIGINT)
            self.assertEqual(run.wait_exit(), 255)
            self.assertEqual(run.console_text(), "^C\n")
        finally:
            run.kill()

    def test_signals_ignored_at_start_stay_ignored(self):
        path = self.files.write("picture.raw", random_bytes(128000, 5))
        # nohup ignores SIGHUP; sh starts a background job with SIGINT ignored.
        cases = [("nohup", ["nohup"], signal.SIGHUP),
                 ("background job", ["sh", "-c", '"$@" &\nwait $!', "sh"], signal.SIGINT)]
        for name, prefix, ignored in cases:
            with self.subTest(parent=name):
                run = Viewer(xvfb, path, prefix=prefix)
                try:
                    run.find_window()
                    os.kill(run.program_pid(), ignored)
                    time.sleep(0.5)
                    self.assertIsNone(run.process.poll(), f"{ignored.name} ended the program")
                    run.key("space")
                    self.assertEqual(run.wait_exit(), 0)
                    self.assertNotIn("^C", run.console_text())
                finally:
                    run.kill()


if __name__ == "__main__":
    unittest.main()
