"""The real quarvel.exe under Wine on a private X server: the console's cells and colours,
the picture pixel for pixel, the keys, files and pipes, and a start from Explorer.

The console is read back by console_probe.exe, which runs the program on a hidden console
of its own; without it, under plain wine, the program has no console and writes plain
lines to standard error."""

import os
import subprocess
import sys
import time
import unittest

from support.files import Files, random_bytes
from support.program import BANNER, PIXELS, USAGE, expected_indices, program_text
from support.wait import wait_for
from support.wine import START_TIMEOUT, Wine, make_template, windows_path

PROGRAM = os.environ.get("QUARVEL_EXE", "")
TOOLS = os.environ.get("WINDOWS_TOOLS", "")
TEMPLATE = os.environ.get("WINE_TEMPLATE", "")
CLOSE_WINDOW = os.environ.get("CLOSE_WINDOW", "")
INSTALLER = os.environ.get("WINDOWS_INSTALLER", "")
# Preloaded into Wine, whose reads are the C library's: a disk with a bad sector.
FAILING_READ = os.environ.get("FAILING_READ", "")
CANNOT_READ = program_text("cannot_read").decode("cp437")
TIMEOUT = 60
CANNOT_OPEN = program_text("cannot_open").decode("cp437")
NOT_FOUND = program_text("not_found").decode("cp437")
IS_DIRECTORY = program_text("is_directory").decode("cp437")
# A start-up colour the program must keep: yellow on blue.
START_UP = 0x1E


def tool(name):
    return os.path.join(TOOLS, name + ".exe")


class WineTestCase(unittest.TestCase):
    """One Wine prefix and X server for each class of tests, run one after another."""

    @classmethod
    def setUpClass(cls):
        make_template(TEMPLATE)
        cls.wine = Wine(TEMPLATE)

    @classmethod
    def tearDownClass(cls):
        cls.wine.stop()

    def setUp(self):
        self.files = Files(self)

    def probe(self, *arguments, attribute=START_UP, code_page=None, ctrl_c_when=None,
              own_console=False, started=None):
        """Runs quarvel.exe with arguments on a console of its own; returns what the console
        showed once it ended: exit code, cursor, colour left, rows as (text, attributes),
        and what went to standard output."""
        record = self.files.path("record.txt")
        options = ["--attribute", "%x" % attribute]
        if code_page:
            options += ["--code-page", str(code_page)]
        if ctrl_c_when:
            options += ["--ctrl-c-when", windows_path(ctrl_c_when)]
        if own_console:
            options += ["--own-console"]
        process = self.wine.start(tool("console_probe"), windows_path(record), *options, "--",
                                  PROGRAM, *arguments)
        if started is not None:
            started(process)
        try:
            probe_exit = process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            # Whatever it started stays in the prefix: gone, so the next test starts clean.
            self.wine.end_every_process()
            raise AssertionError("console_probe did not end")
        self.assertEqual(probe_exit, 0, "console_probe failed")
        with open(record, encoding="utf-8") as lines:
            fields = lines.read().split("\n")
        result = {"exit": int(fields[0].split()[1]),
                  "cursor": tuple(int(v) for v in fields[1].split()[1:]),
                  "colour": int(fields[3].split()[1]),
                  "rows": [(fields[i], bytes.fromhex(fields[i + 1]))
                           for i in range(4, len(fields) - 1, 2)]}
        with open(record + ".out", "rb") as out:
            result["stdout"] = out.read()
        return result

    def start(self, *arguments, env=None):
        """quarvel.exe under plain wine: no console, so its words go to standard error."""
        self.errors = open(self.files.path("stderr.txt"), "w+b")
        self.addCleanup(self.errors.close)
        process = self.wine.start(PROGRAM, *arguments, stderr=self.errors, env=env)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def error_text(self):
        self.errors.seek(0)
        return self.errors.read().decode("utf-8")

    def wait_exit(self, process):
        try:
            return process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            raise AssertionError("quarvel.exe did not end")

    def picture_window(self, process):
        window = self.wine.find_window("^QUARVEL - ", process)
        return window

    def wait_drawn(self, window):
        wait_for(lambda: "%" not in window.title(), TIMEOUT, "the drawing's end")

    def assert_picture(self, window, indices):
        """The client area is the picture at a whole scale, pixel for pixel."""
        from support.program import PALETTE, WIDTH, HEIGHT
        rows = window.screenshot()
        height, width = len(rows), len(rows[0])
        self.assertEqual((width % WIDTH, height % HEIGHT), (0, 0), f"{width}x{height}")
        scale = width // WIDTH
        self.assertEqual(height // HEIGHT, scale)
        for y in range(height):
            for x in range(width):
                index = indices[(y // scale) * WIDTH + x // scale]
                if rows[y][x] != PALETTE[index]:
                    self.fail(f"pixel ({x}, {y}) is {rows[y][x]}, expected index {index}")

    def picture_matches(self, window, indices):
        try:
            self.assert_picture(window, indices)
            return True
        except AssertionError:
            return False


class Console(WineTestCase):
    def assert_usage(self, shown):
        blank = " " * 80
        self.assertEqual(shown["exit"], 0)
        rows = shown["rows"]
        self.assertEqual(rows[0][0], BANNER.ljust(80))
        self.assertEqual(rows[1][0], blank)
        self.assertEqual(rows[2][0], USAGE.ljust(80))
        self.assertEqual(set(rows[0][1]), {START_UP}, "the banner is in the start-up colour")
        white = (START_UP & 0xF0) | 15
        self.assertEqual(rows[2][1], bytes([white] * len(USAGE) + [START_UP] * (80 - len(USAGE))))
        for text, colours in rows[3:]:
            self.assertEqual((text, set(colours)), (blank, {START_UP}), "not cleared")
        self.assertEqual(shown["cursor"], (0, 3))
        self.assertEqual(shown["colour"], START_UP, "the start-up colour is not back")
        self.assertEqual(shown["stdout"], b"", "the console is not standard output")

    def test_usage_screen_in_any_code_page(self):
        for code_page in (437, 850, 1252, 65001):
            with self.subTest(code_page=code_page):
                self.assert_usage(self.probe(code_page=code_page))

    def test_two_names_give_the_usage_screen(self):
        self.assert_usage(self.probe("a.raw", "b.raw"))

    def test_without_a_console_plain_lines_go_to_standard_error(self):
        result = self.wine.run(PROGRAM)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr.decode("utf-8"), f"{BANNER}\r\n\r\n{USAGE}\r\n")

    def test_a_name_that_cannot_be_opened_is_said_in_one_line(self):
        cases = [
            ("Grüße-日本.raw", "Grüße-日本.raw", NOT_FOUND),
            # A bidirectional override would show the name reversed; a control moves things.
            ("evil\u202eraw.exe", "evil\\xE2\\x80\\xAEraw.exe", NOT_FOUND),
            ("a\x01b", "a\\x01b", NOT_FOUND),
        ]
        for name, shown_name, reason in cases:
            with self.subTest(name=name):
                path = windows_path(self.files.path(name))
                shown = self.probe(path)
                self.assertEqual(shown["exit"], 1)
                line = CANNOT_OPEN + windows_path(self.files.path(shown_name)) + reason
                self.assertEqual(shown["rows"][0][0], line.ljust(80)[:80])
        shown = self.probe(windows_path(self.files.directory))
        self.assertEqual(shown["exit"], 1)
        self.assertTrue(shown["rows"][0][0].rstrip().endswith(IS_DIRECTORY), shown["rows"][0][0])
        result = self.wine.run(PROGRAM, windows_path(self.files.path("missing.raw")))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode("utf-8"),
                         CANNOT_OPEN + windows_path(self.files.path("missing.raw")) + NOT_FOUND + "\r\n")


class Pictures(WineTestCase):
    def show_and_check(self, name, data):
        path = self.files.write(name, data)
        process = self.start(windows_path(path))
        window = self.picture_window(process)
        self.wait_drawn(window)
        self.assertEqual(window.title(), "QUARVEL - " + windows_path(path))
        self.assert_picture(window, expected_indices(data))
        window.keys("space")
        self.assertEqual(self.wait_exit(process), 0)
        self.assertEqual(self.error_text(), "")

    def test_pictures_pixel_for_pixel(self):
        cases = [
            ("odd.raw", random_bytes(2 * 1000 + 1, 1, visible=True)),
            # Past 64000 pairs the drawing goes on over the top-left corner.
            ("wrap.raw", random_bytes(2 * (PIXELS + 5000), 2, visible=True)),
            ("Grüße ✓.raw", random_bytes(2 * 3000, 3, visible=True)),
            # 2 MiB parts, which two readers read at once, and what lies past them, which the
            # first reads alone: the last screen spans both, an odd byte at its end.
            ("parts.raw", random_bytes(4 * (2 << 20) + 2 * 40000 + 1, 4, visible=True)),
        ]
        for name, data in cases:
            with self.subTest(name=name):
                self.show_and_check(name, data)

    def test_the_window_fits_the_work_area_at_a_whole_scale(self):
        process = self.start(windows_path(self.files.write("a.raw", b"\0\1" * 10)))
        window = self.picture_window(process)
        # Xvfb's 1280x1024 screen: 3 times, 960x600, with the frame around it.
        self.assertEqual(window.size(), (960, 600))
        window.keys("space")
        self.assertEqual(self.wait_exit(process), 0)


class Keys(WineTestCase):
    def big_file(self, size=64 << 30):
        """A sparse file that takes minutes to draw."""
        path = self.files.path("big.raw")
        with open(path, "wb") as out:
            out.truncate(size)
        return path

    def test_escape_stops_an_endless_drawing(self):
        process = self.start(windows_path(self.big_file()))
        window = self.picture_window(process)
        self.assertRegex(window.title(), r" - \d+%$")
        window.keys("Escape")
        self.assertEqual(self.wait_exit(process), 0)

    def test_size_beyond_4_gib_shows_as_progress(self):
        # 5 GiB: the progress counts against a 64-bit size.
        process = self.start(windows_path(self.big_file(5 << 30)))
        window = self.picture_window(process)
        title = window.title()
        self.assertRegex(title, r" - (\d|[1-9]\d)%$")
        window.keys("Escape")
        self.assertEqual(self.wait_exit(process), 0)

    def held_picture(self):
        process = self.start(windows_path(self.files.write("a.raw", b"\0\7" * 100)))
        window = self.picture_window(process)
        self.wait_drawn(window)
        return process, window

    def test_a_key_ends_the_hold_and_modifiers_alone_do_not(self):
        process, window = self.held_picture()
        window.keys("shift", "ctrl", "alt", "Caps_Lock", "Caps_Lock")
        # Modifiers are no keystrokes: it still holds once they are taken.
        time.sleep(1)
        self.assertIsNone(process.poll(), "a modifier ended the hold")
        window.keys("a")
        self.assertEqual(self.wait_exit(process), 0)

    def test_closing_the_window_works_like_escape(self):
        if not CLOSE_WINDOW:
            self.skipTest("no close_window tool (built without X11)")
        process, window = self.held_picture()
        subprocess.run([CLOSE_WINDOW, window.id], env=self.wine.env, check=True, timeout=20)
        self.assertEqual(self.wait_exit(process), 0)

    def test_ctrl_c_and_ctrl_break_in_the_window(self):
        # Ctrl+Break reaches a window as VK_CANCEL.
        for keys in ("ctrl+c", "ctrl+Pause"):
            with self.subTest(keys=keys):
                process, window = self.held_picture()
                window.keys(keys)
                self.assertEqual(self.wait_exit(process), 255)
                self.assertEqual(self.error_text(), "^C\r\n")

    def test_ctrl_c_in_the_console(self):
        trigger = self.files.path("go")

        def press_when_drawn(process):
            self.wait_drawn(self.picture_window(process))
            open(trigger, "w").close()

        shown = self.probe(windows_path(self.files.write("a.raw", b"\0\7" * 100)),
                           ctrl_c_when=trigger, started=press_when_drawn)
        self.assertEqual(shown["exit"], 255)
        self.assertEqual(shown["rows"][0][0], "^C".ljust(80))
        self.assertEqual(shown["cursor"], (0, 1))
        self.assertEqual(shown["colour"], START_UP)


class FileKinds(WineTestCase):
    def serve_pipe(self, name, data, first):
        ready, resume = self.files.path(name + ".ready"), self.files.path(name + ".resume")
        source = self.files.write(name + ".data", data)
        server = self.wine.start(tool("pipe_server"), name, windows_path(source),
                                 windows_path(ready), str(first), windows_path(resume))
        self.addCleanup(lambda: server.poll() is None and server.kill())
        wait_for(lambda: os.path.exists(ready) or server.poll() is not None, START_TIMEOUT,
                 "the pipe")
        return server, resume

    def test_a_named_pipe_is_drawn_as_it_streams(self):
        data = random_bytes(2 * 40000, 4, visible=True)
        server, resume = self.serve_pipe("quarvel-test", data, 2 * 10000)
        process = self.start(r"\\.\pipe\quarvel-test")
        window = self.picture_window(process)
        # What came is on the screen while the pipe has nothing more; the window answers.
        wait_for(lambda: self.picture_matches(window, expected_indices(data[:2 * 10000])),
                 TIMEOUT, "the first part of the pipe's data")
        self.assertEqual(window.title(), r"QUARVEL - \\.\pipe\quarvel-test")
        # A key meanwhile does not stop the drawing; it ends the hold once all is drawn.
        window.keys("a")
        open(resume, "w").close()
        self.assertEqual(self.wait_exit(process), 0)
        self.assertEqual(server.wait(timeout=TIMEOUT), 0)

    def test_escape_ends_the_wait_for_a_silent_pipe(self):
        self.serve_pipe("quarvel-silent", b"\0\1" * 100, 20)
        process = self.start(r"\\.\pipe\quarvel-silent")
        window = self.picture_window(process)
        window.keys("Escape")
        self.assertEqual(self.wait_exit(process), 0)

    def test_a_failure_without_a_name_of_its_own_is_said_in_the_systems_words(self):
        # The pipe's one instance is taken by the first run: the second cannot open it.
        self.serve_pipe("quarvel-busy", b"\0\1" * 100, 20)
        first = self.start(r"\\.\pipe\quarvel-busy")
        window = self.picture_window(first)
        result = self.wine.run(PROGRAM, r"\\.\pipe\quarvel-busy")
        self.assertEqual(result.returncode, 1)
        # ERROR_PIPE_BUSY, as Wine and as Windows say it.
        self.assertIn(result.stderr.decode("cp437"),
                      [CANNOT_OPEN + r"\\.\pipe\quarvel-busy: " + words + "\r\n"
                       for words in ("pipe busy", "all pipe instances are busy")])
        window.keys("Escape")
        self.assertEqual(self.wait_exit(first), 0)

    def test_a_read_that_fails_keeps_the_picture_then_says_so(self):
        if not FAILING_READ:
            self.skipTest("no failing_read library")
        data = random_bytes(2 * 40000, 5, visible=True)
        path = self.files.write("bad.raw", data)
        env = dict(self.wine.env, LD_PRELOAD=FAILING_READ, FAILING_READ_PATH=path,
                   FAILING_READ_AFTER=str(2 * 12000))
        process = self.start(windows_path(path), env=env)
        window = self.picture_window(process)
        self.wait_drawn(window)
        self.assert_picture(window, expected_indices(data[:2 * 12000]))
        self.assertEqual(self.error_text(), "", "said before the picture went")
        window.keys("space")
        self.assertEqual(self.wait_exit(process), 1)
        # Wine reports the failed read(2) as ERROR_NOT_READY, and says it in its own words
        # (Windows' would be "the device is not ready").
        self.assertEqual(self.error_text(),
                         CANNOT_READ + windows_path(path) + ": not ready\r\n")

    def test_others_may_write_and_delete_the_file_while_it_is_shown(self):
        path = self.files.write("shared.raw", b"\0\5" * 100)
        process = self.start(windows_path(path))
        window = self.picture_window(process)
        self.wait_drawn(window)
        appended = self.wine.run("cmd", "/c", "echo more>>" + windows_path(path))
        self.assertEqual(appended.returncode, 0, appended.stderr)
        self.assertGreater(os.path.getsize(path), 200, "nothing was written")
        # Deleted while open, it goes when the last handle closes: the program's, at its end.
        self.wine.run("cmd", "/c", "del " + windows_path(path))
        window.keys("space")
        self.assertEqual(self.wait_exit(process), 0)
        wait_for(lambda: not os.path.exists(path), TIMEOUT, "the file deleted meanwhile to go")


class Explorer(WineTestCase):
    """Started with a console of its own, as Explorer and "Open with" start it."""

    def press_until_ended(self, process, name, key):
        """Clicks into the window and presses key until the probe ends: Wine may keep a
        window of the new console in front, which takes keys typed at the X focus."""
        deadline = time.monotonic() + TIMEOUT
        while process.poll() is None and time.monotonic() < deadline:
            windows = self.wine.visible_windows(name)
            if windows:
                self.wine.screen.id = windows[0]
                self.wine.screen.run("xdotool", "mousemove", "--window", windows[0], "5", "5",
                                     "click", "1")
                self.wine.screen.keys(key)
            time.sleep(0.5)
        if process.poll() is None:
            shown = [self.wine.screen.run("xdotool", "getwindowname", w).stdout.strip()
                     for w in self.wine.visible_windows(".")]
            self.fail(f"still running; windows shown: {shown}")

    def test_a_picture_leaves_the_console_explorer_made(self):
        path = self.files.write("a.raw", b"\0\3" * 100)

        def press_key(process):
            self.wait_drawn(self.picture_window(process))
            self.press_until_ended(process, "^QUARVEL - ", "space")

        shown = self.probe(windows_path(path), own_console=True, started=press_key)
        self.assertEqual(shown["exit"], 0)

    def test_what_it_has_to_say_comes_in_a_message_box(self):
        def answer_box(process):
            self.wine.find_window("^QUARVEL$", process)
            self.press_until_ended(process, "^QUARVEL$", "Return")

        missing = windows_path(self.files.path("missing.raw"))
        self.assertEqual(self.probe(missing, own_console=True, started=answer_box)["exit"], 1)


class Installer(WineTestCase):
    """The NSIS installer, silently: it installs, the program runs from where it went, and
    the uninstaller takes every file and registry key away again."""

    def snapshot(self, name):
        """The prefix's registry (machine and user software) and files, bar the temporary
        folders, where NSIS's uninstaller leaves its own copy for Windows to remove."""
        keys = []
        for root in ("HKEY_LOCAL_MACHINE\\Software", "HKEY_CURRENT_USER\\Software"):
            export = self.files.path(name + ".reg")
            self.assertEqual(self.wine.run("regedit", "/E", windows_path(export), root).returncode, 0)
            with open(export, encoding="utf-16") as exported:
                # Wine keeps settings of its own under Software\Wine as programs start.
                keys += [line for line in exported.read().splitlines()
                         if line.startswith("[") and "\\Software\\Wine\\" not in line]
        drive = os.path.join(self.wine.prefix, "drive_c")
        found = set()
        for directory, _, names in os.walk(drive):
            relative = os.path.relpath(directory, drive)
            if "/Temp" in "/" + relative or relative.startswith("windows"):
                continue
            found.update(os.path.join(relative, n) for n in names)
            found.add(relative)
        return set(keys), found

    def test_installs_runs_and_uninstalls_without_a_trace(self):
        keys_before, files_before = self.snapshot("before")
        result = self.wine.run(INSTALLER, "/S")
        self.assertEqual(result.returncode, 0)
        folder = os.path.join(self.wine.prefix, "drive_c", "Program Files", "QUARVEL")
        # The page comes along where the build made it (it needs clang).
        page = os.path.exists(os.path.join(TOOLS, os.pardir, "web", "quarvel.html"))
        self.assertEqual(sorted(os.listdir(folder)),
                         ["README.txt", "Uninstall.exe", "quarvel.exe"] + ["quarvel.html"] * page)
        keys, _ = self.snapshot("installed")
        application = "[HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\quarvel.exe"
        self.assertIn(application + "\\shell\\open\\command]", keys)
        self.assertIn("[HKEY_LOCAL_MACHINE\\Software\\Classes\\*\\OpenWithList\\quarvel.exe]", keys)
        # In "Open with" only: no file type is given to it.
        self.assertEqual([k for k in keys - keys_before if "Classes" in k and "quarvel" not in k
                          and not k.endswith("\\OpenWithList]")], [])
        installed = self.wine.run("C:\\Program Files\\QUARVEL\\quarvel.exe")
        self.assertEqual(installed.returncode, 0)
        self.assertEqual(installed.stderr.decode("utf-8"), f"{BANNER}\r\n\r\n{USAGE}\r\n")
        self.assertEqual(self.wine.run("C:\\Program Files\\QUARVEL\\Uninstall.exe", "/S").returncode, 0)
        # The uninstaller runs on from a copy of itself.
        wait_for(lambda: not os.path.exists(folder), TIMEOUT, "the uninstaller to finish")
        subprocess.run(["wineserver", "-w"], env=self.wine.env, timeout=TIMEOUT)
        keys_after, files_after = self.snapshot("after")
        self.assertEqual(sorted(keys_after ^ keys_before), [], "registry keys left or taken")
        self.assertEqual(sorted(files_after ^ files_before), [], "files left or taken")


if __name__ == "__main__":
    if not PROGRAM or not TOOLS or not TEMPLATE:
        sys.exit("QUARVEL_EXE, WINDOWS_TOOLS and WINE_TEMPLATE must be set")
    unittest.main()
