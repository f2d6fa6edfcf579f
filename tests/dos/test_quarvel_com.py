"""QUARVEL.COM itself, in DOSBox: the text screen, the pictures, the keys and the exit codes.

Each DOSBox start runs a batch of cases; the project's tools record each case's exit
code, text screen, waiting keystrokes and interrupt vectors on the C: drive.
"""

import argparse
import os
import re
import struct
import sys
import time
import unittest

from dosbox_session import Session, exit_code_lines
from support.files import random_bytes
from support.program import BANNER_CP437 as BANNER, PALETTE, expected_rows, program_text
from support.wait import wait_for
from support.window import Xvfb

USAGE = program_text("usage")
SCREEN_PIXELS = 320 * 200
BLACK = (0, 0, 0)
ESCAPE_KEY = (0x01, 0x1B)
SLOW_CYCLES = 3000
# Longer than the 79 characters a name was once cut to.
LONG_NAME = b"\\".join([b"NOWHERE"] + [b"DIRECTRY"] * 9 + [b"PICTURE.RAW"])

options = None
x_server = None


# DOSBox 0.74 draws a 320x200x256 screen from a linear copy of video memory, and when
# a line it draws runs past its wrap mask it first copies the line's worth of bytes
# at offset 0 to just past the mask. Text mode sets that mask to 7FFFh at each frame,
# but the graphics line drawer stays until DOSBox's resize, about 50 ms after a mode
# switch. So when a program switches to text mode and, one frame to 50 ms later, back
# to graphics, as one QUARVEL run after another in a batch can, the frame that was
# begun in text mode copies what then stands in row 0 to offset 8000h (row 102,
# column 128). Only DOSBox's copy changes: the processor reads zeros there, and a
# program drawing there later overwrites it.
DOSBOX_ROW_COPY_AT = 0x8000


def dosbox_row_copy_allowed(x, y, shown, first_row):
    """True where the pixel shown is DOSBox's copy of the first row at offset 8000h."""
    column = y * 320 + x - DOSBOX_ROW_COPY_AT
    return 0 <= column < 320 and shown[y][x] == first_row[column]


def setUpModule():
    global x_server
    # Without the X server's auto-repeat, a key held down is one press and one release,
    # as DOSBox would otherwise turn the repeats into releases and presses when it is
    # too busy to tell them apart.
    x_server = Xvfb(screen="1024x768x24", arguments=["-r"])


def tearDownModule():
    x_server.stop()


def case_lines(number, command, setup=()):
    """A case: optional set-up, QUARVEL, then its exit code, screen, keys and vectors."""
    return [
        *setup,
        f"QUARVEL{command} >OUT{number}.TXT",
        *exit_code_lines(f"RC{number}.TXT"),
        f"KEYS K{number}.DAT",
        f"SCREEN S{number}.DAT",
        f"VECTORS V{number}.DAT",
    ]


def pattern(length, seed):
    """Bytes whose colour bytes are never 0, so every drawn pixel shows."""
    return random_bytes(length, seed, visible=True)


class DosTestCase(unittest.TestCase):
    def session(self, batch_lines, files=None, cycles="max", read_only=(), machine="svga_s3",
                cputype="auto"):
        session = Session(x_server, options.program, options.tools, batch_lines, files, cycles,
                          read_only, machine, cputype)
        self.addCleanup(session.remove)
        return session

    def assert_vectors_given_back(self, session, numbers):
        before = session.read("V0.DAT")
        self.assertEqual(len(before), 20)
        for number in numbers:
            self.assertEqual(session.read(f"V{number}.DAT"), before, f"vectors after case {number}")

    def assert_row(self, screen, row, text, attribute, blank_attribute=None):
        blank_attribute = attribute if blank_attribute is None else blank_attribute
        padded = text + b" " * (screen.columns - len(text))
        self.assertEqual(bytes(screen.row(row)), padded, f"row {row}")
        attributes = bytes([attribute] * len(text) + [blank_attribute] * (screen.columns - len(text)))
        self.assertEqual(bytes(screen.row_attributes(row)), attributes, f"attributes of row {row}")

    def assert_blank_rows(self, screen, first, attribute):
        for row in range(first, screen.rows):
            self.assert_row(screen, row, b"", attribute)

    def wait_for_picture(self, session, data, what, timeout=60, follows_a_picture=False):
        """Waits until the window shows exactly what the file should give.

        A picture that follows another in the same session may also show DOSBox's copy
        of its first row at offset 8000h (see dosbox_row_copy_allowed)."""
        expected = expected_rows(data)
        first_row = expected_rows(data[:2 * 320])[0]
        last = []

        def wrong_pixels(shown):
            return [(x, y, shown[y][x], expected[y][x]) for y in range(200) for x in range(320)
                    if shown[y][x] != expected[y][x]
                    and not (follows_a_picture and dosbox_row_copy_allowed(x, y, shown, first_row))]

        def shows_it():
            if session.window_size() != (320, 200):
                return False
            last[:] = [session.screenshot()]
            return not wrong_pixels(last[0])

        try:
            wait_for(shows_it, timeout, f"the picture of {what}")
        except AssertionError:
            if not last:
                raise
            wrong = wrong_pixels(last[0])
            self.fail(f"{what}: {len(wrong)} pixels differ, first (x, y, shown, expected): {wrong[:5]}")


class TextScreenTest(DosTestCase):
    """The usage screen, the start-up rule and the files that cannot be opened."""

    def test_text_cases(self):
        lines = ["VECTORS V0.DAT"]
        lines += case_lines(1, "")
        lines += case_lines(2, " FIRST.RAW  SECOND.RAW", ["SETUP 3 9E"])
        lines += case_lines(3, "", ["SETUP 13"])
        lines += case_lines(4, "", ["SETUP 1"])
        lines += case_lines(5, " MISSING.RAW", ["SETUP 1"])
        lines += case_lines(6, " FOLDER", ["SETUP 3"])
        lines += case_lines(7, " NOREAD.RAW")
        lines += case_lines(8, "\tNAME.RAW\t")
        lines += case_lines(9, " " + LONG_NAME.decode())
        lines += case_lines(10, "", ["SETUP 3 1E 1"])
        lines += case_lines(11, " MISSING.RAW", ["SETUP 3 1E 1"])
        files = {"FOLDER": None, "NOREAD.RAW": b"xy", "FIRST.RAW": b"ab"}
        # The oldest processor DOSBox has.
        session = self.session(lines, files, cputype="386")
        os.chmod(os.path.join(session.drive, "NOREAD.RAW"), 0)
        session.run()

        with self.subTest("no argument: the usage screen, exit code 0"):
            screen = session.text_screen("S1.DAT")
            self.assertEqual((screen.mode, screen.columns, screen.rows), (3, 80, 25))
            self.assert_row(screen, 0, BANNER, 0x07)
            self.assertEqual(screen.row(0)[len(BANNER) - 1], 0xE1, "the sharp s is one cell")
            self.assert_row(screen, 1, b"", 0x07)
            self.assert_row(screen, 2, USAGE, 0x0F, 0x07)
            self.assert_blank_rows(screen, 3, 0x07)
            self.assertEqual(screen.cursor, (3, 0))
            self.assertEqual(session.exit_code("RC1.TXT"), 0)
            self.assertEqual(session.read("OUT1.TXT"), b"", "standard output stays empty")

        with self.subTest("two arguments, started on a blinking yellow-on-blue cell"):
            screen = session.text_screen("S2.DAT")
            self.assert_row(screen, 0, BANNER, 0x1E)
            self.assert_row(screen, 1, b"", 0x1E)
            self.assert_row(screen, 2, USAGE, 0x1F, 0x1E)
            self.assert_blank_rows(screen, 3, 0x1E)
            self.assertEqual(screen.cursor, (3, 0))
            self.assertEqual(session.exit_code("RC2.TXT"), 0)
            self.assertEqual(session.read("OUT2.TXT"), b"")

        with self.subTest("started in mode 13h: back in 80x25 text"):
            screen = session.text_screen("S3.DAT")
            self.assertEqual((screen.mode, screen.columns, screen.rows), (3, 80, 25))
            self.assert_row(screen, 0, BANNER, 0x07)
            self.assert_row(screen, 2, USAGE, 0x0F, 0x07)
            self.assertEqual(session.exit_code("RC3.TXT"), 0)

        with self.subTest("started in 40x25 text: it stays there and wraps the banner"):
            screen = session.text_screen("S4.DAT")
            self.assertEqual((screen.mode, screen.columns), (1, 40))
            self.assert_row(screen, 0, BANNER[:40], 0x07)
            self.assert_row(screen, 1, BANNER[40:], 0x07)
            self.assert_row(screen, 2, b"", 0x07)
            self.assert_row(screen, 3, USAGE, 0x0F, 0x07)
            self.assertEqual(screen.cursor, (4, 0))
            self.assertEqual(session.exit_code("RC4.TXT"), 0)

        with self.subTest("a missing file: one line, exit code 1, no mode switch"):
            screen = session.text_screen("S5.DAT")
            self.assertEqual((screen.mode, screen.columns), (1, 40))
            message = b"QUARVEL: cannot open MISSING.RAW: no such file or directory"
            self.assert_row(screen, 0, message[:40], 0x07)
            self.assert_row(screen, 1, message[40:], 0x07)
            self.assertEqual(screen.cursor, (2, 0))
            self.assertEqual(session.exit_code("RC5.TXT"), 1)

        with self.subTest("a directory"):
            screen = session.text_screen("S6.DAT")
            self.assertEqual(screen.mode, 3)
            self.assert_row(screen, 0, b"QUARVEL: cannot open FOLDER: it is a directory", 0x07)
            self.assertEqual(session.exit_code("RC6.TXT"), 1)

        with self.subTest("a file that may not be read"):
            screen = session.text_screen("S7.DAT")
            self.assertEqual(screen.mode, 3)
            self.assertTrue(bytes(screen.row(0)).startswith(b"QUARVEL: cannot open NOREAD.RAW: "),
                            bytes(screen.row(0)))
            self.assertEqual(session.exit_code("RC7.TXT"), 1)

        with self.subTest("tabs around one name make one argument"):
            screen = session.text_screen("S8.DAT")
            self.assert_row(screen, 0, b"QUARVEL: cannot open NAME.RAW: no such file or directory",
                            0x07)
            self.assertEqual(session.exit_code("RC8.TXT"), 1)

        with self.subTest("a long name is shown whole"):
            screen = session.text_screen("S9.DAT")
            message = b"QUARVEL: cannot open " + LONG_NAME + b": no such file or directory"
            self.assert_row(screen, 0, message[:80], 0x07)
            self.assert_row(screen, 1, message[80:], 0x07)
            self.assertEqual(session.exit_code("RC9.TXT"), 1)

        with self.subTest("page 1 on display, yellow on blue: the text is written there"):
            screen = session.text_screen("S10.DAT")
            self.assertEqual((screen.mode, screen.page), (3, 1))
            self.assert_row(screen, 0, BANNER, 0x1E)
            self.assert_row(screen, 2, USAGE, 0x1F, 0x1E)
            self.assert_blank_rows(screen, 3, 0x1E)
            self.assertEqual(screen.cursor, (3, 0))
            self.assertEqual(session.exit_code("RC10.TXT"), 0)
            screen = session.text_screen("S11.DAT")
            self.assertEqual(screen.page, 1)
            self.assert_row(screen, 0, b"QUARVEL: cannot open MISSING.RAW: no such file or directory",
                            0x1E)
            self.assertEqual(screen.cursor, (1, 0))
            self.assertEqual(session.exit_code("RC11.TXT"), 1)

        with self.subTest("the vectors are given back"):
            self.assert_vectors_given_back(session, range(1, 12))

        with self.subTest("no keystroke is taken or left"):
            for number in range(1, 12):
                self.assertEqual(session.waiting_keys(f"K{number}.DAT"), [], f"case {number}")

    def test_machines_without_vga(self):
        """The usage screen in their text modes (mode 7 at B000h on the Hercules), and no
        picture: one line, exit code 1, no wait for a key."""
        nowhere = program_text("nowhere") + b"no VGA"
        for machine, mode in (("hercules", 7), ("ega", 3), ("cga", 3), ("tandy", 3),
                              ("pcjr", 3)):
            with self.subTest(machine):
                lines = ["VECTORS V0.DAT"] + case_lines(1, "") + case_lines(2, " ONE.RAW")
                session = self.session(lines, {"ONE.RAW": pattern(2 * 1000, 7)},
                                       machine=machine).run(timeout=30)
                screen = session.text_screen("S1.DAT")
                self.assertEqual((screen.mode, screen.columns), (mode, 80))
                self.assert_row(screen, 0, BANNER, 0x07)
                self.assert_row(screen, 2, USAGE, 0x0F, 0x07)
                self.assertEqual(screen.cursor, (3, 0))
                self.assertEqual(session.exit_code("RC1.TXT"), 0)

                screen = session.text_screen("S2.DAT")
                self.assertEqual((screen.mode, screen.columns), (mode, 80))
                self.assert_row(screen, 0, nowhere, 0x07)
                self.assert_blank_rows(screen, 1, 0x07)
                self.assertEqual(screen.cursor, (1, 0))
                self.assertEqual(session.exit_code("RC2.TXT"), 1)
                self.assertEqual(session.waiting_keys("K2.DAT"), [])
                self.assert_vectors_given_back(session, (1, 2))


class PictureTest(DosTestCase):
    """Pictures read back from the DOSBox window, pixel by pixel."""

    def test_pictures(self):
        files = {
            # Empty first: its black screen can be no other case's.
            "EMPTY.RAW": b"",
            "ONE.RAW": pattern(2 * SCREEN_PIXELS, 7),
            "WRAP.RAW": pattern(2 * SCREEN_PIXELS, 3) + pattern(2 * 5000, 11),
            "ODD.RAW": pattern(2 * 700 + 1, 5),
            "TINY.RAW": b"\x00\x28\xff",
            "READONLY.RAW": pattern(2 * 3000, 13),
        }
        # NUL is a device: it has no size, and DOSBox's gives zeros without end, so only
        # Esc ends its drawing. It comes last, so that no case starts while Esc is down.
        cases = [("EMPTY.RAW", "space"), ("ONE.RAW", "a"), ("WRAP.RAW", "b"), ("ODD.RAW", "c"),
                 ("TINY.RAW", "d"), ("READONLY.RAW", "Return"), ("NUL", "Escape")]
        lines = ["VECTORS V0.DAT"]
        for number, (name, _) in enumerate(cases, 1):
            lines += case_lines(number, " " + name)
        session = self.session(lines, files, read_only=["READONLY.RAW"]).start()
        contents = dict(files, NUL=b"")
        for number, (name, key) in enumerate(cases, 1):
            # A screen between two cases may look like the next picture for a moment.
            if number > 1:
                wait_for(lambda: session.exists(f"RC{number - 1}.TXT"), 60,
                           f"the case before {name} to end")
            self.wait_for_picture(session, contents[name], name, follows_a_picture=number > 1)
            if key == "Escape":
                session.hold_key(key)
            else:
                session.keys(key)
        session.wait_for_exit()

        expected_keys = [(0x39, 0x20), (0x1E, ord("a")), (0x30, ord("b")), (0x2E, ord("c")),
                         (0x20, ord("d")), (0x1C, 0x0D), ESCAPE_KEY]
        for number, ((name, _), key) in enumerate(zip(cases, expected_keys), 1):
            with self.subTest(name):
                self.assertEqual(session.exit_code(f"RC{number}.TXT"), 0)
                self.assertEqual(session.waiting_keys(f"K{number}.DAT"), [key],
                                 "the key that ended the hold is still waiting")
                screen = session.text_screen(f"S{number}.DAT")
                self.assertEqual((screen.mode, screen.columns, screen.rows), (3, 80, 25))
                self.assertEqual(screen.cursor, (0, 0))
                self.assert_blank_rows(screen, 0, 0x07)
                self.assertEqual(session.read(f"OUT{number}.TXT"), b"")
        self.assert_vectors_given_back(session, range(1, len(cases) + 1))


class KeysDuringDrawingTest(DosTestCase):
    """At a slow speed, keys pressed while the picture builds up."""

    def drawn_pixels(self, session):
        if session.window_size() != (320, 200):
            return None
        return sum(pixel != BLACK for row in session.screenshot() for pixel in row)

    def wait_for_drawing(self, session):
        return wait_for(lambda: self.drawn_pixels(session), 60, "the drawing to start")

    def test_keys_during_drawing(self):
        # At this speed one screen takes seconds and eight take far longer than the
        # test waits.
        files = {"ONE.RAW": pattern(2 * SCREEN_PIXELS, 7), "LONG.RAW": pattern(16 * SCREEN_PIXELS, 3)}
        lines = ["VECTORS V0.DAT"] + case_lines(1, " ONE.RAW") + case_lines(2, " LONG.RAW")
        session = self.session(lines, files, cycles=SLOW_CYCLES).start()

        drawn_at_key = self.wait_for_drawing(session)
        session.keys("k")
        wait_for(lambda: (self.drawn_pixels(session) or 0) > drawn_at_key, 30,
                                 "the drawing to go on after a key other than Esc")

        # The second case's drawing: the first has ended by itself.
        wait_for(lambda: session.exists("RC1.TXT"), 60, "the first case to end")
        self.wait_for_drawing(session)
        session.hold_key("Escape")
        session.wait_for_exit(60)

        with self.subTest("a key during the drawing ends the hold and stays waiting"):
            self.assertEqual(session.exit_code("RC1.TXT"), 0)
            self.assertEqual(session.waiting_keys("K1.DAT"), [(0x25, ord("k"))])
            self.assertEqual(session.text_screen("S1.DAT").mode, 3)

        with self.subTest("Esc stops the drawing, back to text, Esc still waiting"):
            self.assertEqual(session.exit_code("RC2.TXT"), 0)
            self.assertEqual(session.waiting_keys("K2.DAT"), [ESCAPE_KEY])
            screen = session.text_screen("S2.DAT")
            self.assertEqual((screen.mode, screen.cursor), (3, (0, 0)))
        self.assert_vectors_given_back(session, (1, 2))


class EscapeBeforeDrawingTest(DosTestCase):
    """At a slow speed: an Esc still held from what ran before does not stop the drawing;
    one pressed while it runs does, held or tapped. A key held for long repeats, on DOSBox's
    keyboard as on a real one: the repeats are keystrokes, not presses."""

    @staticmethod
    def endless(seed):
        """32 times the same screen, which only Esc stops within the test's patience."""
        return pattern(2 * SCREEN_PIXELS, seed) * 32

    def wait_for_row(self, session, data, row, what):
        """Waits until the drawing of endless data has reached row, on whichever round: a
        slow test may look late."""
        expected = [PALETTE[data[2 * n + 1]] for n in range(row * 320, (row + 1) * 320)]
        seen = []

        def reached():
            if session.window_size() != (320, 200):
                return False
            seen[:] = session.screenshot()[row]
            return seen == expected

        try:
            wait_for(reached, 60, what)
        except AssertionError:
            wrong = [(x, shown, pixel) for x, (shown, pixel) in enumerate(zip(seen, expected))
                     if shown != pixel]
            self.fail(f"{what}: {len(wrong) if seen else 'all'} pixels of row {row} differ, "
                      f"first (x, shown, expected): {wrong[:4]}")

    def escape_held_into_the_drawing(self, session, data):
        """Esc goes down now and stays down until the drawing of data has gone well past
        its start; then a tap, down and up at once, stops it."""
        session.key_down("Escape")
        try:
            self.wait_for_row(session, data, 20, "the drawing to go on while Esc is held")
        finally:
            session.key_up("Escape")
        session.keys("Escape")

    def assert_only_escapes(self, session, number):
        keys = session.waiting_keys(f"K{number}.DAT")
        self.assertTrue(keys and all(key == ESCAPE_KEY for key in keys), keys)

    def test_escape_held_from_a_pause(self):
        data = self.endless(3)
        lines = ["VECTORS V0.DAT", "pause"] + case_lines(1, " LONG.RAW")
        session = self.session(lines, {"LONG.RAW": data}, cycles=SLOW_CYCLES).start()
        # Keys sent before DOSBox runs the batch can be lost.
        wait_for(lambda: session.exists("V0.DAT"), 60, "the batch to reach the pause")
        self.escape_held_into_the_drawing(session, data)
        session.wait_for_exit()

        self.assertEqual(session.exit_code("RC1.TXT"), 0)
        self.assert_only_escapes(session, 1)
        self.assert_vectors_given_back(session, (1,))

    def test_escape_held_from_the_run_before(self):
        first, second = self.endless(3), self.endless(11)
        lines = ["VECTORS V0.DAT"] + case_lines(1, " FIRST.RAW") + case_lines(2, " SECOND.RAW")
        session = self.session(lines, {"FIRST.RAW": first, "SECOND.RAW": second},
                               cycles=SLOW_CYCLES).start()
        # Pressed during the first drawing, which it stops, and held into the second.
        self.wait_for_row(session, first, 0, "the first drawing to start")
        self.escape_held_into_the_drawing(session, second)
        session.wait_for_exit()

        for number in (1, 2):
            with self.subTest(case=number):
                self.assertEqual(session.exit_code(f"RC{number}.TXT"), 0)
                self.assert_only_escapes(session, number)
                self.assertEqual(session.text_screen(f"S{number}.DAT").mode, 3)
        self.assert_vectors_given_back(session, (1, 2))


class PaletteTest(DosTestCase):
    """A program before turned off the BIOS's default palette loading and set colours of
    its own: the picture is in the default palette all the same, and the colours and the
    setting are as they were after it."""

    def test_colours_of_a_program_before(self):
        data = bytes(byte for n in range(SCREEN_PIXELS) for byte in (0, n % 256))
        lines = ["VECTORS V0.DAT", "PALSTATE BEFORE.DAT", "PALETTE", "PALSTATE OWN.DAT"]
        lines += case_lines(1, " ALL.RAW") + ["PALSTATE AFTER.DAT"]
        session = self.session(lines, {"ALL.RAW": data}).start()
        self.wait_for_picture(session, data, "all 256 colours")
        session.keys("a")
        session.wait_for_exit()

        before, own, after = (session.read(name) for name in ("BEFORE.DAT", "OWN.DAT", "AFTER.DAT"))
        self.assertEqual(own[0] & 0x08, 0x08, "PALETTE turned the default palette loading off")
        self.assertNotEqual(own[1:], before[1:], "PALETTE set colours of its own")
        self.assertEqual(after, own)
        self.assertEqual(session.exit_code("RC1.TXT"), 0)
        self.assertEqual(session.text_screen("S1.DAT").mode, 3)
        self.assert_vectors_given_back(session, (1,))


class BreakTest(DosTestCase):
    """Ctrl+Break and Ctrl+C during the drawing. DOSBox 0.74 delivers neither: its BIOS
    leaves Ctrl+Pause unhandled and its DOS never calls INT 23h during a read. The
    resident BREAKER.COM makes F12 do what a BIOS does for Ctrl+Break, and F11 what
    DOS does for a Ctrl+C it finds during a read."""

    def test_break_during_drawing(self):
        files = {"ONE.RAW": pattern(2 * SCREEN_PIXELS, 7)}
        lines = ["BREAKER", "VECTORS V0.DAT"] + case_lines(1, " ONE.RAW")
        session = self.session(lines, files, cycles=SLOW_CYCLES).start()
        drawn = KeysDuringDrawingTest.drawn_pixels
        drawn_at_break = wait_for(lambda: drawn(self, session), 60, "the drawing to start")
        session.keys("F12")
        wait_for(lambda: (drawn(self, session) or 0) > drawn_at_break, 30,
                   "the drawing to go on after Ctrl+Break")
        session.wait_for_exit(60)

        self.assertEqual(session.exit_code("RC1.TXT"), 255)
        screen = session.text_screen("S1.DAT")
        self.assertEqual((screen.mode, screen.columns), (3, 80))
        self.assert_row(screen, 0, b"^C", 0x07)
        self.assert_blank_rows(screen, 1, 0x07)
        self.assertEqual(screen.cursor, (1, 0))
        self.assertEqual(session.waiting_keys("K1.DAT"), [], "the keyboard buffer is emptied")
        self.assert_vectors_given_back(session, (1,))

    def test_control_c_during_read(self):
        files = {"ONE.RAW": pattern(2 * SCREEN_PIXELS, 7)}
        lines = ["BREAKER", "VECTORS V0.DAT"] + case_lines(1, " ONE.RAW")
        session = self.session(lines, files, cycles=SLOW_CYCLES).start()
        wait_for(lambda: KeysDuringDrawingTest.drawn_pixels(self, session), 60,
                   "the drawing to start")
        session.keys("F11")
        session.wait_for_exit(60)

        self.assertEqual(session.exit_code("RC1.TXT"), 255)
        screen = session.text_screen("S1.DAT")
        self.assertEqual((screen.mode, screen.columns, screen.rows), (3, 80, 25))
        self.assert_blank_rows(screen, 0, 0x07)
        self.assert_vectors_given_back(session, (1,))


def needed_paragraphs(map_file):
    """How much of its memory block QUARVEL.COM needs, from its link map."""
    with open(map_file) as lines:
        for line in lines:
            match = re.match(r"\s*0x([0-9a-f]+)\s+__program_paragraphs\b", line)
            if match:
                return int(match.group(1), 16)
    raise AssertionError(f"{map_file} does not say how much memory the program needs")


class LittleMemoryTest(DosTestCase):
    """QUARVEL in a small memory block. LOADFIX takes whole KiB of low memory; MEMSIZE,
    run just before QUARVEL, gets the block QUARVEL will get."""

    # Both sessions start alike. LOADFIX's first allocation settles the memory layout;
    # after it, every KiB taken takes 64 paragraphs from the block.
    PRELUDE = ["VECTORS V0.DAT", "loadfix -1", "loadfix -f"]
    PROBE_KIB = 600

    def block_at_probe(self):
        lines = self.PRELUDE + [f"loadfix -{self.PROBE_KIB}", "MEMSIZE PROBE.DAT", "loadfix -f"]
        session = self.session(lines).run()
        return struct.unpack("<H", session.read("PROBE.DAT"))[0]

    def test_little_memory(self):
        needed = needed_paragraphs(options.map)
        probe = self.block_at_probe()

        def loadfix_for(block_at_most):
            return self.PROBE_KIB - (-(probe - block_at_most) // 64)

        # (what, KiB taken, enough): just below and just above the need, and the
        # report's LOADFIX -620, which hung the program.
        cases = [("just too little", loadfix_for(needed - 1), False),
                 ("just enough", loadfix_for(needed + 63), True),
                 ("loadfix -620", 620, True)]
        picture = pattern(2 * SCREEN_PIXELS, 7)
        lines = list(self.PRELUDE)
        for number, (_, kib, _) in enumerate(cases, 1):
            lines += [f"loadfix -{kib}", f"MEMSIZE M{number}.DAT"]
            lines += case_lines(number, " PICTURE.RAW") + ["loadfix -f"]
        session = self.session(lines, {"PICTURE.RAW": picture}).start()
        pictures_shown = 0
        for number, (what, _, enough) in enumerate(cases, 1):
            if enough:
                self.wait_for_picture(session, picture, what, follows_a_picture=pictures_shown > 0)
                pictures_shown += 1
                session.keys("a")
            else:
                wait_for(lambda: session.exists(f"V{number}.DAT"), 60, f"the case {what} to end")
        session.wait_for_exit()

        message = b"QUARVEL: not enough memory"
        for number, (what, _, enough) in enumerate(cases, 1):
            with self.subTest(what):
                block = struct.unpack("<H", session.read(f"M{number}.DAT"))[0]
                if what.startswith("just"):
                    self.assertLess(abs(block - needed), 64, f"a block of {block} paragraphs")
                self.assertEqual(block >= needed, enough,
                                 f"a block of {block} paragraphs, {needed} needed")
                screen = session.text_screen(f"S{number}.DAT")
                self.assertEqual(screen.mode, 3)
                self.assertEqual(session.read(f"OUT{number}.TXT"), b"")
                if enough:
                    self.assertEqual(session.exit_code(f"RC{number}.TXT"), 0)
                    self.assertEqual(session.waiting_keys(f"K{number}.DAT"), [(0x1E, ord("a"))])
                else:
                    # Written by DOS at the cursor, with the text the batch left above.
                    self.assertEqual(session.exit_code(f"RC{number}.TXT"), 1)
                    row = screen.cursor[0] - 1
                    self.assertEqual(screen.cursor[1], 0)
                    self.assertEqual(bytes(screen.row(row)).rstrip(b" "), message)
                    self.assertEqual(session.waiting_keys(f"K{number}.DAT"), [])
        self.assert_vectors_given_back(session, range(1, len(cases) + 1))


F11_KEY = (0x85, 0x00)
F12_KEY = (0x86, 0x00)


class EnhancedKeysTest(DosTestCase):
    """Keys of the 101/102-key keyboard, which INT 16h function 01h throws away."""

    def test_enhanced_keys(self):
        # Pictures of ten rows, each of its own.
        small = {number: pattern(2 * 3200, seed) for number, seed in ((1, 5), (2, 11), (4, 13))}
        files = {f"SMALL{number}.RAW": data for number, data in small.items()}
        files["ONE.RAW"] = pattern(2 * SCREEN_PIXELS, 7)
        lines = ["VECTORS V0.DAT"]
        lines += case_lines(1, " SMALL1.RAW") + case_lines(2, " SMALL2.RAW")
        lines += case_lines(3, " ONE.RAW")
        lines += case_lines(4, " SMALL4.RAW", ["OLDKBD"])
        session = self.session(lines, files, cycles=SLOW_CYCLES).start()

        for number, key in ((1, "F11"), (2, "F12")):
            if number > 1:
                wait_for(lambda: session.exists(f"RC{number - 1}.TXT"), 60, "the case before")
            self.wait_for_picture(session, small[number], f"case {number}",
                                  follows_a_picture=number > 1)
            session.keys(key)

        wait_for(lambda: session.exists("RC2.TXT"), 60, "the second case to end")
        drawn = KeysDuringDrawingTest.drawn_pixels
        drawn_at_key = wait_for(lambda: drawn(self, session), 60, "the third drawing to start")
        session.keys("F11")
        wait_for(lambda: (drawn(self, session) or 0) > drawn_at_key, 30,
                 "the drawing to go on after F11")

        # An old BIOS's function 01h drops F11: it does not end the hold, a later key does.
        wait_for(lambda: session.exists("RC3.TXT"), 60, "the third case to end")
        self.wait_for_picture(session, small[4], "case 4", follows_a_picture=True)
        session.keys("F11")
        time.sleep(1)
        still_held = not session.exists("RC4.TXT")
        session.keys("a")
        session.wait_for_exit()

        with self.subTest("F11 and F12 end the hold and stay waiting"):
            for number, key in ((1, F11_KEY), (2, F12_KEY)):
                self.assertEqual(session.exit_code(f"RC{number}.TXT"), 0)
                self.assertEqual(session.waiting_keys(f"K{number}.DAT"), [key])
                self.assertEqual(session.text_screen(f"S{number}.DAT").mode, 3)
        with self.subTest("F11 pressed during the drawing is kept and ends the hold"):
            self.assertEqual(session.exit_code("RC3.TXT"), 0)
            self.assertEqual(session.waiting_keys("K3.DAT"), [F11_KEY])
        with self.subTest("without an enhanced keyboard, the old functions"):
            self.assertTrue(still_held, "F11 ended the hold on a BIOS without function 11h")
            self.assertEqual(session.waiting_keys("K4.DAT"), [(0x1E, ord("a"))])
        self.assert_vectors_given_back(session, range(1, 5))


class ConsoleDeviceTest(DosTestCase):
    """QUARVEL CON: the keys typed are the data."""

    def test_console_device(self):
        session = self.session(["VECTORS V0.DAT"] + case_lines(1, " CON")).start()
        session.wait_for_size((320, 200))
        # F1 and the grey Right key have no character: the console gives 0 and the
        # scan code.
        session.keys("a", "b", "c", "d", "F1", "Right")
        typed = b"abcd\x00\x3b\x00\x4d"
        self.wait_for_picture(session, typed, "the keys typed, and nothing echoed")
        session.keys("Escape")
        session.wait_for_exit()

        self.assertEqual(session.exit_code("RC1.TXT"), 0)
        self.assertEqual(session.waiting_keys("K1.DAT"), [ESCAPE_KEY],
                         "one Esc ends the drawing and stays waiting")
        screen = session.text_screen("S1.DAT")
        self.assertEqual((screen.mode, screen.cursor), (3, (0, 0)))
        self.assert_blank_rows(screen, 0, 0x07)
        self.assert_vectors_given_back(session, (1,))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--map", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
