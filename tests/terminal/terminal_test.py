"""The built quarvel drawing in a real terminal: tmux for what the user sees and the keys,
a pseudo-terminal of the test's own for the bytes the program writes.

Needs QUARVEL (the program) in the environment and tests/ on PYTHONPATH.
"""

import os
import re
import select
import signal
import subprocess
import termios
import time
import unittest

from support.files import Files, random_bytes
from support.program import BANNER, PALETTE, USAGE, expected_indices, quarvel
from support.terminal import (TIMEOUT, UPPER_HALF_BLOCK, Pane, Shell, differences,
                              environment_without_display, parse_capture, process_state,
                              start_on_own_pty)
from support.wait import wait_for

QUARVEL = quarvel()
NOWHERE = "QUARVEL: nowhere to show the picture: "


# The xterm colour (cube or grey ramp) each VGA palette entry shows as without 24-bit colour,
# worked out once as the nearest by squared distance; a table, so that the test does not
# repeat the rule it checks.
XTERM_256_OF_VGA = [
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231,
    16, 233, 234, 236, 237, 238, 239, 241, 242, 244, 246, 247, 249, 251, 254, 231,
    21, 57, 93, 129, 201, 199, 198, 197, 196, 202, 208, 214, 226, 154, 118, 82,
    46, 47, 48, 49, 51, 39, 33, 27, 105, 141, 141, 177, 213, 212, 211, 211,
    210, 216, 216, 222, 228, 192, 156, 156, 120, 121, 121, 122, 123, 117, 111, 111,
    147, 183, 183, 183, 219, 218, 218, 218, 217, 223, 223, 223, 229, 193, 193, 193,
    157, 158, 158, 158, 159, 153, 153, 153, 17, 17, 53, 53, 53, 53, 53, 52,
    52, 52, 58, 58, 58, 58, 58, 22, 22, 22, 23, 23, 23, 23, 23, 17,
    239, 239, 240, 240, 59, 240, 240, 239, 239, 239, 240, 240, 59, 240, 240, 239,
    239, 239, 240, 240, 59, 240, 240, 239, 59, 59, 241, 241, 241, 241, 241, 59,
    59, 59, 241, 241, 241, 241, 241, 59, 59, 59, 241, 241, 241, 241, 241, 59,
    17, 17, 17, 235, 53, 235, 52, 52, 52, 52, 52, 235, 58, 235, 22, 22,
    22, 22, 22, 235, 23, 235, 17, 17, 235, 236, 236, 236, 237, 236, 236, 236,
    235, 236, 236, 236, 237, 236, 236, 236, 235, 236, 236, 236, 237, 236, 236, 236,
    236, 236, 237, 237, 237, 237, 237, 236, 236, 236, 237, 237, 237, 237, 237, 236,
    236, 236, 237, 237, 237, 237, 237, 236, 16, 16, 16, 16, 16, 16, 16, 16,
]

# The whole factor the picture is shrunk by in each terminal size the tests use.
SCALE_FOR_SIZE = {(80, 25): 4, (160, 50): 2, (100, 30): 4, (320, 100): 1, (200, 60): 2,
                  (80, 24): 5}
# The same with one pixel to a cell, where the locale cannot show the half block.
SCALE_FOR_SIZE_IN_SPACES = {(80, 25): 8, (160, 50): 4}


def truecolour(index):
    return ("rgb", PALETTE[index])


def colour_256(index):
    return ("xterm", XTERM_256_OF_VGA[index])


def expected_cells(screen, columns, rows, colour):
    """What each cell must show: every k-th pixel of every k-th pair of rows."""
    k = SCALE_FOR_SIZE[(columns, rows)]
    picture = expected_indices(screen)

    def pixel(x, y):
        return picture[y * 320 + x]

    return {(c, r): (UPPER_HALF_BLOCK, colour(pixel(c * k, 2 * r * k)),
                     colour(pixel(c * k, (2 * r + 1) * k)))
            for r in range(200 // (2 * k)) for c in range(320 // k)}


def expected_space_cells(screen, columns, rows, colour):
    """What each cell must show with one pixel to a cell: a space in its colour."""
    k = SCALE_FOR_SIZE_IN_SPACES[(columns, rows)]
    picture = expected_indices(screen)
    return {(c, r): (" ", None, colour(picture[r * k * 320 + c * k]))
            for r in range(200 // k) for c in range(320 // k)}


class PictureInTmux(unittest.TestCase):
    def test_truecolour_cells_at_each_size_and_after_resizes(self):
        screen = random_bytes(128000, 4)
        path = Files(self).write("picture.raw", screen)
        pane = Pane(self, path, 80, 25, "truecolor")
        for columns, rows in ((80, 25), (160, 50), (100, 30)):
            with self.subTest(size="%dx%d" % (columns, rows)):
                if (columns, rows) != (80, 25):
                    pane.resize(columns, rows)
                expected = expected_cells(screen, columns, rows, truecolour)
                shown = pane.wait_for_picture(expected)
                # The picture stands at the top-left; the rest of the terminal is empty.
                beside = [place for place, cell in shown.items()
                          if place not in expected and cell[0] != " "]
                self.assertEqual(beside, [], "cells drawn outside the picture")
        self.assertTrue(pane.running(), "the picture must hold until a key")
        pane.send("x")
        self.assertEqual(pane.wait_for_exit(), 0)
        pane.assert_terminal_given_back(self)

    def test_without_truecolour_the_nearest_of_256_colours(self):
        screen = random_bytes(128000, 5)
        path = Files(self).write("picture.raw", screen)
        for colorterm in (None, "yes"):
            with self.subTest(COLORTERM=colorterm):
                pane = Pane(self, path, 80, 25, colorterm)
                pane.wait_for_picture(expected_cells(screen, 80, 25, colour_256))
                pane.send("x")
                self.assertEqual(pane.wait_for_exit(), 0)


    def test_inside_gnu_screen_the_nearest_of_256_colours(self):
        # GNU screen passes COLORTERM on from the terminal it runs in, but shows no 24-bit
        # colour; it is told by STY, or by TERM outside tmux.
        screen = random_bytes(128000, 25)
        path = Files(self).write("picture.raw", screen)
        for name, env in (("STY", {"STY": "4242.pts-1.host"}),
                          ("TERM outside tmux", {"TERM": "screen.xterm-256color", "TMUX": ""})):
            with self.subTest(told_by=name):
                pane = Pane(self, path, 80, 25, "truecolor", **env)
                pane.wait_for_picture(expected_cells(screen, 80, 25, colour_256))
                pane.send("x")
                self.assertEqual(pane.wait_for_exit(), 0)

    def test_a_terminal_that_says_0x0_takes_columns_and_lines_else_80x24(self):
        # A serial console or a container may report no size: COLUMNS and LINES say it,
        # else 80x24. The pane is larger, so that a picture of another size would show.
        files = Files(self)
        screen = random_bytes(128000, 26)
        path = files.write("picture.raw", screen)
        no_size = files.write("no-size", b'#!/bin/sh\nstty rows 0 cols 0 && exec "%s" "$@"\n'
                              % QUARVEL.encode())
        os.chmod(no_size, 0o755)
        for env, size in (({"COLUMNS": "", "LINES": ""}, (80, 24)),
                          ({"COLUMNS": "100", "LINES": "30"}, (100, 30))):
            with self.subTest(size="%dx%d" % size):
                pane = Pane(self, path, 160, 50, "truecolor",
                            QUARVEL=no_size, **env)
                expected = expected_cells(screen, *size, truecolour)
                shown = pane.wait_for_picture(expected)
                beside = [place for place, cell in shown.items()
                          if place not in expected and cell[0] != " "]
                self.assertEqual(beside, [], "cells drawn outside the picture")
                pane.send("x")
                self.assertEqual(pane.wait_for_exit(), 0)
                pane.assert_terminal_given_back(self)


class KeysInTmux(unittest.TestCase):
    def picture_changes(self, pane):
        first = pane.screen_text(), pane.cells()
        return wait_for(lambda: (pane.screen_text(), pane.cells()) != first, TIMEOUT,
                        "the drawing to go on")

    def test_escape_stops_an_endless_drawing_and_other_keys_do_not(self):
        pane = Pane(self, "/dev/urandom")
        pane.wait_for_graphics()
        pane.send("x")
        pane.send("Up")
        pane.send("F5")
        pane.send_bytes(b"\x1b[I")  # a focus report
        pane.send_bytes(b"\x1b[<0;10;5M")  # a mouse report
        pane.send("M-a")  # Alt+a: ESC and a letter, not Esc
        # The program reads its keys at every frame; a few frames' time is plenty.
        time.sleep(0.5)
        self.assertTrue(pane.running(), "a key other than Esc stopped the drawing")
        self.picture_changes(pane)
        pane.send("Escape")
        self.assertEqual(pane.wait_for_exit(), 0)
        pane.assert_terminal_given_back(self)

    def test_the_held_picture_waits_for_a_key_not_for_reports(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 6))
        pane = Pane(self, path)
        pane.wait_for_graphics()
        reports = [b"\x1b[I", b"\x1b[O", b"\x1b[<0;10;5M", b"\x1b[<0;10;5m", b"\x1b[M !!",
                   b"\x1b[?62;22c", b"\x1b[12;40R", b"\x1b]11;rgb:0000/0000/0000\x07",
                   b"\x1bP1$r0m\x1b\\"]
        for report in reports:
            pane.send_bytes(report)
        time.sleep(0.5)
        self.assertTrue(pane.running(), "a report from the terminal ended the wait")
        pane.send("Left")
        self.assertEqual(pane.wait_for_exit(), 0)
        pane.assert_terminal_given_back(self)

    def test_keys_of_the_kitty_protocol_and_of_modify_other_keys(self):
        # Terminals in these modes send Esc, Ctrl+C and other keys as sequences; a key's
        # release is no key.
        path = Files(self).write("picture.raw", random_bytes(128000, 24))
        cases = [("kitty Esc stops an endless drawing", "/dev/urandom", b"\x1b[27u", 0),
                 ("modifyOtherKeys Shift+Esc stops it", "/dev/urandom", b"\x1b[27;2;27~", 0),
                 ("kitty Ctrl+C is the break", path, b"\x1b[99;5u", 255),
                 ("modifyOtherKeys Ctrl+C is the break", path, b"\x1b[27;5;99~", 255),
                 ("kitty key press ends the hold", path, b"\x1b[97u", 0)]
        for name, file_name, key, status in cases:
            with self.subTest(case=name):
                pane = Pane(self, file_name)
                pane.wait_for_graphics()
                # Releases, and the modifiers pressed alone, are no keys.
                pane.send_bytes(b"\x1b[97;1:3u\x1b[27;1:3u\x1b[57441;2u")
                time.sleep(0.3)
                self.assertTrue(pane.running(), "a release or a lone modifier ended it")
                pane.send_bytes(key)
                self.assertEqual(pane.wait_for_exit(), status)
                pane.assert_terminal_given_back(self)
                if status == 255:
                    self.assertIn("^C", pane.screen_text())

    def test_a_break_gives_the_terminal_back_and_says_so(self):
        # The signals that end the program are the faults' tests' (test_terminal_faults).
        path = Files(self).write("picture.raw", random_bytes(128000, 7))
        breaks = [("Ctrl+C", lambda pane: pane.send("C-c")),
                  ("SIGINT", lambda pane: os.kill(pane.pid, signal.SIGINT))]
        for name, leave in breaks:
            with self.subTest(way_out=name):
                pane = Pane(self, path)
                pane.wait_for_graphics()
                leave(pane)
                self.assertEqual(pane.wait_for_exit(), 255)
                pane.assert_terminal_given_back(self)
                self.assertIn("^C", pane.screen_text())


def run_in_own_terminal(test, arguments, env, until_drawn, then_keys, columns=80, rows=25):
    """Runs quarvel on a pseudo-terminal of the test's own: until_drawn(output) says when
    to type then_keys. Returns every byte the program wrote and its exit status."""
    pid, master = start_on_own_pty(test, [QUARVEL, *arguments], env, columns, rows)
    written = bytearray()
    typed = False
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            written += chunk
        if not typed and until_drawn(bytes(written)):
            os.write(master, then_keys)
            typed = True
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise AssertionError("the program did not end; it wrote %d bytes" % len(written))
    _, status = os.waitpid(pid, 0)
    return bytes(written), os.waitstatus_to_exitcode(status)


class TrafficOnOwnTerminal(unittest.TestCase):
    def test_frames_without_changes_send_nothing(self):
        files = Files(self)
        env = environment_without_display(COLORTERM="truecolor")
        first_frame = lambda out: out.count(UPPER_HALF_BLOCK.encode()) >= 80 * 25
        # One frame: an empty file draws nothing on the black screen.
        once, status = run_in_own_terminal(self, [files.write("empty.raw", b"")], env,
                                           first_frame, b"x")
        self.assertEqual(status, 0)
        self.assertIn(b"\x1b[?1049h", once)
        # About thirty frames a second of black drawn over black, then Esc.
        started = []

        def after_a_second(out):
            if first_frame(out) and not started:
                started.append(time.monotonic())
            return started and time.monotonic() - started[0] > 1.0

        endless, status = run_in_own_terminal(self, ["/dev/zero"], env, after_a_second, b"\x1b")
        self.assertEqual(status, 0)
        self.assertLessEqual(len(endless), len(once) + 16,
                             "a second of unchanged frames sent %d bytes more than one frame"
                             % (len(endless) - len(once)))

    def test_an_unreachable_display_falls_back_to_the_terminal(self):
        env = environment_without_display(DISPLAY=":4321")
        path = Files(self).write("picture.raw", random_bytes(128000, 8))
        out, status = run_in_own_terminal(
            self, [path], env, lambda out: out.count(UPPER_HALF_BLOCK.encode()) >= 80 * 25, b"x")
        self.assertEqual(status, 0)
        self.assertIn(b"\x1b[?1049h", out)
        self.assertTrue(out.endswith(b"\x1b[?1049l"), out[-40:])


def run_on_slow_terminal(test, arguments, env, bytes_per_second, columns, rows):
    """Runs quarvel on a pseudo-terminal that takes its output at a slow link's rate, and
    types Esc once the first frame is part way out. Returns the bytes it wrote after the
    Esc, the seconds it took to end, and its exit status."""
    pid, master = start_on_own_pty(test, [QUARVEL, *arguments], env, columns, rows)
    written = 0
    after_escape = 0
    escape_at = None
    tick = 0.01
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        time.sleep(tick)
        try:
            chunk = os.read(master, int(bytes_per_second * tick))
        except OSError:
            break
        if not chunk:
            break
        written += len(chunk)
        if escape_at is not None:
            after_escape += len(chunk)
        elif written > 20000:
            os.write(master, b"\x1b")
            escape_at = time.monotonic()
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise AssertionError("the program did not end on a slow terminal")
    _, status = os.waitpid(pid, 0)
    return after_escape, time.monotonic() - escape_at, os.waitstatus_to_exitcode(status)


class KeysAsTheyArrive(unittest.TestCase):
    def test_alt_keys_that_start_a_string_swallow_no_later_key(self):
        for key in ("M-]", "M-P", "M-X", "M-_", "M-^", "M-["):
            with self.subTest(key=key):
                pane = Pane(self, "/dev/urandom")
                pane.wait_for_graphics()
                pane.send(key)
                time.sleep(0.2)
                pane.send("C-c")
                pane.send("M")
                time.sleep(0.2)
                pane.send("Escape")
                self.assertEqual(pane.wait_for_exit(), 255)
                self.assertIn("^C", pane.screen_text())

    def escape_amid_a_repeating_key(self):
        """One run: True when the Esc ended it, False when it did not, None when this
        machine kept the program from running for a part of the 25 ms after the Esc."""
        pid, master = start_on_own_pty(self, [QUARVEL, "/dev/urandom"],
                                       environment_without_display(COLORTERM="truecolor"))
        ended = False
        started = time.monotonic()
        last_output = started
        next_key = started
        typed_escape = False
        held_at_escape = held_after_escape = None
        while time.monotonic() - started < 5:
            now = time.monotonic()
            try:
                if select.select([master], [], [], 0.001)[0]:
                    if not os.read(master, 65536):
                        raise OSError
                    # A frame starts after a quiet spell: type Esc then, between repeats.
                    if not typed_escape and now - started > 0.5 and now - last_output > 0.008:
                        held_at_escape = time_waiting_to_run(pid)
                        os.write(master, b"\x1b")
                        typed_escape = True
                        # From the Esc as written: this process too may have been held up.
                        next_key = time.monotonic() + 0.025
                    last_output = now
            except OSError:
                ended = True
                break
            if now >= next_key:
                if typed_escape and held_after_escape is None:
                    held_after_escape = time_waiting_to_run(pid)
                os.write(master, b"x")
                next_key = now + 0.033
        if not ended:
            os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
        self.assertTrue(typed_escape, "no frame was seen")
        if ended:
            self.assertEqual(os.waitstatus_to_exitcode(status), 0)
            return True
        if held_after_escape is None or held_after_escape - held_at_escape > 0.005:
            return None
        return False

    def test_escape_amid_a_repeating_key_stops_the_drawing(self):
        # A key repeating 30 times a second, with Esc typed between two repeats just as a
        # frame goes out: Esc is told from Alt and a key by when it arrived, not by when
        # the next frame came. Reading once a frame misses it every time. A try in which
        # this machine kept the program waiting for a processor tells nothing and is done
        # again; a busy machine may still hand the program the Esc late now and then, so
        # one of three tries in which the program could run must see it.
        misses = 0
        for _ in range(10):
            seen = self.escape_amid_a_repeating_key()
            if seen:
                return
            misses += seen is False
            if misses == 3:
                self.fail("Esc between repeated keys was taken for Alt and a key")
        self.skipTest("this machine kept the program waiting in most of ten tries")

    def test_escape_is_acted_on_while_a_slow_link_takes_a_frame(self):
        # 200x60 cells in 24-bit colour are about half a megabyte a frame: more than 3 s
        # at 1 Mbit/s. The frame goes out in pieces, so Esc ends it part way.
        env = environment_without_display(COLORTERM="truecolor")
        after_escape, seconds, status = run_on_slow_terminal(
            self, ["/dev/urandom"], env, 125000, 200, 60)
        self.assertEqual(status, 0)
        self.assertLess(after_escape, 100000,
                        "%d bytes came after Esc (%.2f s)" % (after_escape, seconds))


class PausedData(unittest.TestCase):
    def test_what_a_paused_pipe_gave_is_shown_while_it_waits(self):
        # The writer gives one screen and then waits, as a slow producer does; the whole
        # screen must show while it waits, not only once more data comes.
        screen = random_bytes(128000, 11)
        fifo = os.path.join(Files(self).directory, "paused.fifo")
        os.mkfifo(fifo)
        pane = Pane(self, fifo)
        writer = os.open(fifo, os.O_WRONLY)
        self.addCleanup(os.close, writer)
        time.sleep(0.5)
        os.write(writer, screen)
        pane.wait_for_picture(expected_cells(screen, 80, 25, truecolour), timeout=5)
        self.assertTrue(pane.running())
        pane.send("Escape")
        self.assertEqual(pane.wait_for_exit(), 0)


class InputLeftOver(unittest.TestCase):
    # The program takes a paste until it pauses for 50 ms, for at most a second.
    QUIET, LONGEST = 0.05, 1.0

    def paste_while_held(self, seed):
        """One run of a paste streaming in, as over a network, whose first key ends the
        hold. Returns what of it reached the shell after the program, the longest the
        writer may have paused between two writes and the time the whole paste took."""
        files = Files(self)
        path = files.write("picture.raw", random_bytes(128000, seed))
        leftover = files.path("leftover")
        job = JobOnOwnTerminal(self, path, leftover_file=leftover)
        job.read_until(lambda out: out.count(UPPER_HALF_BLOCK.encode()) >= 80 * 25,
                       "the picture")
        # Each write happened between the times noted before and after it.
        writes = []
        for chunk in [b"x" + b"echo leaked\r" * 5] + [b"echo leaked\r"] * 30:
            before = time.monotonic()
            os.write(job.master, chunk)
            writes.append((before, time.monotonic()))
            time.sleep(0.003)
        self.assertEqual(job.wait_for_exit(), 0)
        longest_pause = max(after - before for (before, _), (_, after) in zip(writes, writes[1:]))
        with open(leftover, "rb") as f:
            return f.read(), longest_pause, writes[-1][1] - writes[0][0]

    def test_text_pasted_while_the_picture_holds_never_reaches_the_shell(self):
        # Ending at once leaves the rest of the stream to the shell. A try whose writer
        # this machine held up for the program's quiet spell (which the program then
        # rightly takes for the paste's end) tells nothing, so it is done again.
        for seed in range(12, 22):
            leftover, longest_pause, took = self.paste_while_held(seed)
            if longest_pause < 0.8 * self.QUIET and took < 0.8 * self.LONGEST:
                self.assertEqual(leftover, b"", "pasted text reached the shell")
                return
        self.skipTest("this machine held the writer up in each of ten tries")


def time_waiting_to_run(pid):
    """Seconds the process has spent ready to run but waiting for a processor (0 once it
    is gone: it ran to its end)."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[1]) / 1e9
    except (FileNotFoundError, ProcessLookupError):
        return 0.0


def read_text(path):
    """The file's text, or None while it is not there."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


def read_what_the_shell_would(leftover_file):
    """Takes the terminal back as a shell does and reads its input for a second."""
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpgrp())
    modes = termios.tcgetattr(0)
    modes[3] &= ~termios.ICANON
    modes[6][termios.VMIN] = 0
    modes[6][termios.VTIME] = 0
    termios.tcsetattr(0, termios.TCSANOW, modes)
    received = bytearray()
    deadline = time.monotonic() + 1
    while time.monotonic() < deadline:
        if select.select([0], [], [], 0.05)[0]:
            received += os.read(0, 4096)
    with open(leftover_file, "wb") as f:
        f.write(received)


class JobOnOwnTerminal:
    """quarvel as a foreground job on a pseudo-terminal of the test's own, under a parent in
    the same session, as a shell with job control runs it, so that it can be stopped."""

    def __init__(self, test, path, columns=80, rows=25, leftover_file=None):
        """With leftover_file, the parent then reads for a second what else the terminal
        receives, as the shell would, into that file."""
        directory = Files(test).directory
        pid_file = os.path.join(directory, "pid")
        env = environment_without_display(COLORTERM="truecolor")

        def shell(command, env):
            """Runs command as a foreground job, notes its pid and waits for it."""
            job = os.fork()
            if job == 0:
                os.setpgid(0, 0)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                os.tcsetpgrp(0, os.getpgrp())
                signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                os.execve(command[0], command, env)
            with open(pid_file + ".new", "w") as f:
                f.write(str(job))
            os.rename(pid_file + ".new", pid_file)
            _, status = os.waitpid(job, 0)
            if leftover_file:
                read_what_the_shell_would(leftover_file)
            os._exit(os.waitstatus_to_exitcode(status) & 255)

        self.parent, self.master = start_on_own_pty(test, [QUARVEL, path], env, columns, rows,
                                                    shell=shell)
        self.written = bytearray()
        self.pid = int(wait_for(lambda: read_text(pid_file), TIMEOUT, "the job to start"))

    def read_until(self, condition, what):
        """Reads what the program writes until condition(everything so far) holds."""
        def enough():
            while select.select([self.master], [], [], 0.02)[0]:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                self.written += chunk
            return condition(bytes(self.written))
        wait_for(enough, TIMEOUT, what)

    def stopped(self):
        return process_state(self.pid) == "T"

    def wait_for_exit(self):
        self.read_until(lambda out: False if self.running() else True, "the program to end")
        _, status = os.waitpid(self.parent, 0)
        return os.waitstatus_to_exitcode(status)

    def running(self):
        state = read_text("/proc/%d/stat" % self.pid)
        return state is not None and state.rsplit(")", 1)[1].split()[0] != "Z"


class StopAndContinue(unittest.TestCase):
    def test_a_stop_gives_the_terminal_back_and_a_continue_takes_it_again(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 13))
        block = UPPER_HALF_BLOCK.encode()
        # Ctrl+Z is read as a byte in raw mode: the program stops its job itself.
        ctrl_z = lambda job: os.write(job.master, b"\x1a")
        stops = [("SIGTSTP", lambda job: os.kill(job.pid, signal.SIGTSTP), True),
                 ("SIGSTOP", lambda job: os.kill(job.pid, signal.SIGSTOP), False),
                 ("Ctrl+Z", ctrl_z, True)]
        for name, stop, gives_back in stops:
            with self.subTest(stop=name):
                job = JobOnOwnTerminal(self, path)
                job.read_until(lambda out: out.count(block) >= 80 * 25, "the picture")
                cooked = termios.tcgetattr(job.master)
                cooked[3] |= termios.ICANON | termios.ECHO | termios.ISIG
                stop(job)
                wait_for(job.stopped, TIMEOUT, "the program to stop")
                if gives_back:
                    job.read_until(lambda out: out.endswith(b"\x1b[?1049l"), "the terminal back")
                    self.assertTrue(termios.tcgetattr(job.master)[3] & termios.ICANON,
                                    "stopped with the terminal raw")
                # A shell with job control puts its own modes back meanwhile.
                termios.tcsetattr(job.master, termios.TCSANOW, cooked)
                before = len(job.written)
                os.kill(job.pid, signal.SIGCONT)
                job.read_until(lambda out: b"\x1b[?1049h" in out[before:] and
                               out[before:].count(block) >= 80 * 25, "the whole picture again")
                self.assertFalse(termios.tcgetattr(job.master)[3] & termios.ICANON,
                                 "continued with the terminal cooked")
                os.write(job.master, b"x")
                self.assertEqual(job.wait_for_exit(), 0)
                self.assertTrue(job.written.endswith(b"\x1b[?1049l"))


# A script that runs quarvel, as users wrap it: the job is the script's shell and quarvel.
VIEW_SCRIPT = """\
echo $$ > sh.pid
sh -c 'echo $$ > pid.new && mv pid.new pid && exec "$QUARVEL" "$1"' quarvel "$1"
echo $? > status.new && mv status.new status
"""


class JobControl(unittest.TestCase):
    """quarvel as a job of an interactive bash in tmux: in the background, stopped, brought
    back with fg, as a user handles jobs."""

    def assert_shell_screen_untouched(self, shell, marks, modes_before):
        shown = shell.screen_text()
        for mark in marks:
            self.assertIn("\n%s\n" % mark, shown, "the shell's screen was cleared")
        self.assertNotIn(UPPER_HALF_BLOCK, shown, "the picture is on the shell's screen")
        self.assertEqual(shell.show("alternate_on"), "0", "left on the alternate screen")
        self.assertEqual(shell.show("cursor_flag"), "1", "the cursor left hidden")
        self.assertEqual(shell.modes("after"), modes_before, "stty -a differs")

    def test_a_job_in_the_background_ends_at_once_and_leaves_the_shell_alone(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 21))
        ways = [("started with &, kill", "/dev/urandom &", None, False, "kill %1"),
                ("started with &, kill -HUP", "/dev/urandom &", None, False, "kill -HUP %1"),
                ("stopped, kill", "/dev/urandom", signal.SIGTSTP, False, "kill %1"),
                ("stopped, bg, kill", "/dev/urandom", signal.SIGTSTP, True, "kill %1"),
                ("held picture stopped, bg, kill -HUP", path, signal.SIGTSTP, True,
                 "kill -HUP %1")]
        for name, command, stop, resume, kill in ways:
            with self.subTest(way=name):
                shell = Shell(self)
                modes = shell.modes("before")
                pid = shell.start(command)
                if stop is None:
                    # On its way to the terminal, the system stops a background job.
                    shell.wait_for_state(pid, ("T",), "the job to stop for the terminal")
                else:
                    shell.wait_for_graphics()
                    os.kill(pid, stop)
                    shell.wait_for_state(pid, ("T",), "the job to stop")
                    shell.wait_for_prompt_screen()
                marks = ["MARK-42"]
                shell.type("echo MARK-$((6*7))")
                if resume:
                    shell.type("bg")
                    shell.type("echo MARK-$((6*8))")
                    marks.append("MARK-48")
                wait_for(lambda: all("\n%s\n" % mark in shell.screen_text() for mark in marks),
                         TIMEOUT, "the shell's output")
                shell.type(kill)
                # Ended is dead: bash now and then collects a job it continued to take a
                # hangup only later, and a plain program that stops and dies the same way
                # stays a zombie just as long.
                shell.wait_for_state(pid, (None, "Z"), "the job to end")
                self.assert_shell_screen_untouched(shell, marks, modes)

    def test_a_job_stopped_as_a_whole_comes_back_with_one_fg(self):
        # A script that runs quarvel, stopped as a whole (kill -TSTP -PGID): one fg brings
        # the picture back and a key then ends it, every time.
        files = Files(self)
        path = files.write("picture.raw", random_bytes(128000, 22))
        shell = Shell(self)
        with open(os.path.join(shell.directory, "view.sh"), "w") as script:
            script.write(VIEW_SCRIPT)
        for attempt in range(1, 6):
            for name in ("sh.pid", "pid", "status"):
                shell.remove_file(name)
            shell.type("sh view.sh %s" % path)
            group = int(wait_for(lambda: shell.read_file("sh.pid"), TIMEOUT, "the script"))
            pid = int(wait_for(lambda: shell.read_file("pid"), TIMEOUT, "the program"))
            shell.wait_for_graphics()
            os.killpg(group, signal.SIGTSTP)
            shell.wait_for_state(pid, ("T",), "the program to stop")
            shell.wait_for_state(group, ("T",), "the script to stop")
            shell.wait_for_prompt_screen()
            shell.type("fg")
            try:
                shell.wait_for_graphics()
                shell.send("x")
                status = wait_for(lambda: shell.read_file("status"), TIMEOUT, "the program to end")
            except AssertionError as failure:
                self.fail("try %d: one fg and a key did not end it: %s" % (attempt, failure))
            self.assertEqual(status, "0", "try %d" % attempt)
            shell.wait_for_prompt_screen()

    def test_ctrl_z_suspends_and_fg_redraws(self):
        screen = random_bytes(128000, 23)
        path = Files(self).write("picture.raw", screen)
        expected = expected_cells(screen, 80, 25, truecolour)
        # While the picture is held, and while an endless drawing goes on.
        for command, picture, last_key in ((path, expected, "x"),
                                           ("/dev/urandom", None, "Escape")):
            with self.subTest(file=command):
                shell = Shell(self)
                modes = shell.modes("before")
                pid = shell.start(command)
                if picture:
                    wait_for_cells(shell, picture)
                else:
                    shell.wait_for_graphics()
                shell.send("C-z")
                shell.wait_for_state(pid, ("T",), "Ctrl+Z to stop the program")
                shell.wait_for_prompt_screen()
                self.assertEqual(shell.modes("stopped"), modes, "stty -a differs while stopped")
                shell.type("fg; echo $? > status")
                shell.wait_for_graphics()
                if picture:
                    wait_for_cells(shell, picture)
                shell.send(last_key)
                self.assertEqual(wait_for(lambda: shell.read_file("status"), TIMEOUT,
                                          "the program to end"), "0")
                shell.wait_for_prompt_screen()
                self.assertEqual(shell.modes("after"), modes, "stty -a differs after")


def wait_for_cells(terminal, expected):
    """Polls until the terminal (a Shell) shows the expected cells."""
    shown = {}

    def all_shown():
        shown.clear()
        shown.update(parse_capture(terminal.terminal.capture(colours=True, trailing_spaces=True)))
        return all(shown.get(place) == want for place, want in expected.items())
    try:
        wait_for(all_shown, TIMEOUT, "the picture")
    except AssertionError:
        raise AssertionError("picture never shown: " + differences(expected, shown))


class NoTerminalAtAll(unittest.TestCase):
    """No controlling terminal: the console writes to standard error."""

    USAGE_LINES = BANNER + "\n\n" + USAGE + "\n"
    CASES = [([], 0, USAGE_LINES), (["a.raw", "b.raw"], 0, USAGE_LINES),
             (["a", "b", "c"], 0, USAGE_LINES),
             (["missing.raw"], 1, "QUARVEL: cannot open missing.raw: no such file or directory\n")]

    def test_standard_error_a_file_gets_plain_lines(self):
        files = Files(self)
        for arguments, status, text in self.CASES:
            with self.subTest(arguments=arguments):
                with open(files.write("out", b""), "wb") as out, \
                        open(files.write("err", b""), "wb") as err:
                    result = subprocess.run([QUARVEL, *arguments], stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err, cwd=files.directory,
                                            env=environment_without_display(),
                                            start_new_session=True, timeout=TIMEOUT)
                self.assertEqual(result.returncode, status)
                with open(files.path("err"), "rb") as f:
                    self.assertEqual(f.read().decode(), text)
                self.assertEqual(os.path.getsize(files.path("out")), 0, "standard output")

    def test_standard_error_a_closed_pipe_does_not_end_the_program(self):
        for arguments, status, _ in self.CASES:
            with self.subTest(arguments=arguments):
                reader, writer = os.pipe()
                os.close(reader)
                try:
                    result = subprocess.run([QUARVEL, *arguments], stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=writer,
                                            env=environment_without_display(),
                                            start_new_session=True, timeout=TIMEOUT)
                finally:
                    os.close(writer)
                self.assertEqual(result.returncode, status, "not the program's own exit code")


class TerminalsOfOtherKinds(unittest.TestCase):
    def test_a_dumb_terminal_gets_one_line_and_exit_code_1(self):
        path = Files(self).write("picture.raw", random_bytes(128000, 14))
        out, status = run_in_own_terminal(self, [path],
                                          environment_without_display(TERM="dumb"),
                                          lambda out: False, b"")
        self.assertEqual(status, 1)
        self.assertNotIn(b"\x1b[?1049h", out)
        self.assertIn((NOWHERE + "no graphical display and a dumb terminal (TERM=dumb), which "
                       "cannot show a picture").encode(), out)

    def test_a_dumb_terminal_gets_plain_text_only(self):
        # No clearing, no colours: the usage screen and every message as plain lines.
        path = Files(self).write("picture.raw", random_bytes(128000, 27))
        usage = (BANNER + "\r\n\r\n" + USAGE + "\r\n").encode()
        cases = [([], 0, usage),
                 (["missing.raw"], 1,
                  b"QUARVEL: cannot open missing.raw: no such file or directory\r\n"),
                 ([path], 1, None)]
        for arguments, status, text in cases:
            with self.subTest(arguments=arguments):
                out, code = run_in_own_terminal(
                    self, arguments, environment_without_display(TERM="dumb", LC_ALL="C.UTF-8"),
                    lambda out: False, b"")
                self.assertEqual(code, status)
                self.assertNotIn(b"\x1b", out, "an escape sequence went to a dumb terminal")
                if text is not None:
                    self.assertEqual(out, text)
                else:
                    self.assertTrue(out.startswith(b"QUARVEL: nowhere to show the picture: "), out)
                    self.assertEqual(out.count(b"\n"), 1, out)

    def test_a_locale_that_is_not_utf8_gets_spaces_one_pixel_to_a_cell(self):
        screen = random_bytes(128000, 15)
        path = Files(self).write("picture.raw", screen)
        for columns, rows in ((80, 25), (160, 50)):
            with self.subTest(size="%dx%d" % (columns, rows)):
                pane = Pane(self, path, columns, rows, "truecolor", LC_ALL="C")
                expected = expected_space_cells(screen, columns, rows, truecolour)
                pane.wait_for_picture(expected)
                self.assertNotIn(UPPER_HALF_BLOCK, pane.screen_text())
                pane.send("x")
                self.assertEqual(pane.wait_for_exit(), 0)
                pane.assert_terminal_given_back(self)

    def test_the_usage_screen_spells_its_sharp_s_as_the_locale_can(self):
        for locale, banner in (("C.UTF-8", BANNER), ("C", BANNER[:-1] + "ss")):
            with self.subTest(locale=locale):
                out, status = run_in_own_terminal(
                    self, [], environment_without_display(LC_ALL=locale), lambda out: False, b"")
                self.assertEqual(status, 0)
                self.assertIn(banner.encode("utf-8") + b"\r", out)


class Options(unittest.TestCase):
    """--help and --version, as a Linux user tries them first."""

    ANSWERS = {"--help": BANNER + "\n\n" + USAGE + "\n", "--version": BANNER + "\n"}

    def test_help_and_version_are_plain_text_on_standard_output(self):
        for option, text in self.ANSWERS.items():
            for locale, spelled in (("C.UTF-8", text), ("C", text.replace("\u00df", "ss"))):
                with self.subTest(option=option, locale=locale):
                    result = subprocess.run([QUARVEL, option], stdin=subprocess.DEVNULL,
                                            capture_output=True, start_new_session=True,
                                            env=environment_without_display(LC_ALL=locale),
                                            timeout=TIMEOUT)
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(result.stdout, spelled.encode())
                    self.assertEqual(result.stderr, b"")

    def test_on_a_terminal_they_neither_clear_it_nor_colour_it(self):
        for option, text in self.ANSWERS.items():
            with self.subTest(option=option):
                out, status = run_in_own_terminal(
                    self, [option], environment_without_display(LC_ALL="C.UTF-8"),
                    lambda out: False, b"")
                self.assertEqual(status, 0)
                self.assertEqual(out, text.replace("\n", "\r\n").encode())

    def test_any_other_argument_keeps_the_argument_rule(self):
        # With another argument, --help is a name among two: the usage screen.
        out, status = run_in_own_terminal(
            self, ["--help", "x"], environment_without_display(LC_ALL="C.UTF-8"),
            lambda out: False, b"")
        self.assertEqual(status, 0)
        self.assertIn(b"\x1b[2J", out)
        self.assertIn(USAGE.encode(), out)
        # A file of that name opens with a path.
        shell = Shell(self)
        screen = random_bytes(128000, 28)
        with open(os.path.join(shell.directory, "--help"), "wb") as f:
            f.write(screen)
        shell.start("./--help; echo $? > status")
        wait_for_cells(shell, expected_cells(screen, 80, 25, truecolour))
        shell.send("x")
        self.assertEqual(wait_for(lambda: shell.read_file("status"), TIMEOUT, "the end"), "0")


class NowhereToShow(unittest.TestCase):
    def test_no_display_and_no_terminal_is_one_line_and_exit_code_1(self):
        files = Files(self)
        path = files.write("picture.raw", random_bytes(128000, 9))
        for display in (None, ":4321"):
            with self.subTest(DISPLAY=display):
                env = environment_without_display()
                if display:
                    env["DISPLAY"] = display
                with open(files.write("out", b""), "wb") as out, \
                        open(files.write("err", b""), "wb") as err:
                    result = subprocess.run([QUARVEL, path], stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, env=env, start_new_session=True,
                                            timeout=TIMEOUT)
                self.assertEqual(result.returncode, 1)
                with open(os.path.join(files.directory, "err"), "rb") as f:
                    said = re.sub(rb"\x1b\[[0-9;]*[A-Za-z]", b"", f.read()).decode()
                cause = f"the X server {display} cannot be reached" if display else \
                    "no graphical display"
                self.assertEqual(said.splitlines(), [f"{NOWHERE}{cause} and no terminal"])
                self.assertEqual(os.path.getsize(os.path.join(files.directory, "out")), 0)


if __name__ == "__main__":
    unittest.main()
