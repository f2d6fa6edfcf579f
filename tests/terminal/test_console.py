"""The text console in a real terminal (tmux): what the user sees, with standard output
redirected to a file that must stay empty."""

import os
import re
import shlex
import tempfile
import unittest

from support.program import BANNER, USAGE, quarvel
from support.terminal import Tmux
from support.wait import wait_for

QUARVEL = quarvel()


class Console(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="quarvel-console-")
        self.terminal = Tmux(80, 25)

    def tearDown(self):
        self.terminal.stop()

    def run_in_terminal(self, arguments, then="sleep 30"):
        """Runs quarvel with its output redirected; returns its exit code."""
        out, rc = (os.path.join(self.directory, name) for name in ("out", "rc"))
        self.terminal.start(f"cd {self.directory}; {shlex.quote(QUARVEL)} {arguments} >{out} 2>&1; "
                            f"echo $? >{rc}; {then}", DISPLAY="")

        def exit_code():
            if os.path.exists(rc):
                with open(rc) as written:
                    return written.read().strip()
            return None

        code = wait_for(exit_code, 20, "quarvel to end")
        with open(out, "rb") as redirected:
            self.assertEqual(redirected.read(), b"", "standard output and error stay empty")
        return int(code)

    def test_usage_screen(self):
        self.assertEqual(self.run_in_terminal("", then="printf after; sleep 30"), 0)
        screen = self.terminal.capture().splitlines()
        self.assertEqual(screen[0], BANNER)
        self.assertEqual(screen[1], "")
        self.assertEqual(screen[2], USAGE)
        self.assertEqual(screen[3], "after")
        coloured = self.terminal.capture(colours=True).splitlines()
        self.assertEqual(coloured[0], BANNER, "the banner is in the terminal's own colours")
        self.assertRegex(coloured[2], r"^\x1b\[97m" + re.escape(USAGE))
        self.assertRegex(coloured[3], r"^\x1b\[(0|39)m(\x1b\[49m)?after",
                         "the terminal's own colours are back after the run")

    def test_usage_screen_leaves_the_cursor_below_it(self):
        self.assertEqual(self.run_in_terminal("one two"), 0)
        self.assertEqual(self.terminal.cursor(), (0, 3))

    def test_a_failure_is_one_line_on_the_terminal(self):
        self.assertEqual(self.run_in_terminal("missing.raw"), 1)
        screen = self.terminal.capture().splitlines()
        self.assertEqual(screen[0], "QUARVEL: cannot open missing.raw: no such file or directory")
        self.assertEqual(self.terminal.cursor(), (0, 1))


if __name__ == "__main__":
    unittest.main()
