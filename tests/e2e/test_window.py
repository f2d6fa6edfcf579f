"""The desktop program in a real window: pictures read back pixel by pixel, real keys,
exit codes and the console's words for every way a run can end."""

import os
import signal
import threading
import time
import unittest

from support.files import Files, random_bytes
from support.program import PIXELS, expected_indices
from support.wait import wait_for
from support.window import Viewer, Xvfb, show_then_end

xvfb = None


def setUpModule():
    global xvfb
    xvfb = Xvfb()


def tearDownModule():
    xvfb.stop()


class Pictures(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def show_and_check(self, data, name="image.raw"):
        viewer = Viewer(xvfb, self.files.write(name, data))
        try:
            viewer.find_window()
            self.assertEqual(viewer.window_size(), (960, 600))
            expected = expected_indices(data)
            viewer.wait_for_picture(expected, 10, "the whole picture")
            self.assertIsNone(viewer.picture_indices_match(expected))
            self.assertEqual(viewer.title(), f"QUARVEL - {self.files.path(name)}")
            viewer.key("space")
            self.assertEqual(viewer.wait_exit(), 0)
            self.assertTrue(viewer.window_gone())
            self.assertEqual(viewer.console_text(), "")
            self.assertEqual(viewer.standard_output(), b"")
        finally:
            viewer.kill()

    def test_one_screen(self):
        self.show_and_check(random_bytes(128000, 1))

    def test_a_file_that_wraps_covers_the_first_screen(self):
        self.show_and_check(random_bytes(128000 * 2 + 3001, 2))

    def test_odd_tiny_and_empty_files(self):
        for data in [b"\x07\x28\x99", b"\x28", b"", b"\x00\x0f" * 321]:
            with self.subTest(size=len(data)):
                self.show_and_check(data)

    def test_a_name_with_spaces_and_a_long_name(self):
        self.show_and_check(random_bytes(2000, 3), name="my picture.raw")
        self.show_and_check(random_bytes(2000, 4), name="n" * 200 + ".raw")

    def test_a_sparse_file_over_4_gib_is_drawn_whole(self):
        tail = random_bytes(64000 * 2, 5)
        path = self.files.path("sparse.raw")
        size = (5 << 30) + 2 * 12345
        with open(path, "wb") as out:
            out.truncate(size - len(tail))
            out.seek(size - len(tail))
            out.write(tail)
        viewer = Viewer(xvfb, path)
        try:
            viewer.find_window()
            # The last screenful of pairs lands on every place, starting where the count says.
            expected = expected_indices(tail, first_pair=(size - len(tail)) // 2)
            viewer.wait_for_picture(expected, 300, "the 5 GiB drawing")
            viewer.key("a")
            self.assertEqual(viewer.wait_exit(), 0)
        finally:
            viewer.kill()


class Keys(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def test_esc_stops_an_endless_drawing_and_other_keys_do_not(self):
        viewer = Viewer(xvfb, "/dev/urandom")
        try:
            viewer.find_window()
            wait_for(lambda: viewer.title() == "QUARVEL - /dev/urandom", 5, "the title")
            viewer.key("a", "Return")
            time.sleep(0.5)
            self.assertIsNone(viewer.process.poll(), "a key other than Esc stopped the drawing")
            viewer.key("Escape")
            self.assertEqual(viewer.wait_exit(), 0)
            self.assertTrue(viewer.window_gone())
        finally:
            viewer.kill()

    def test_esc_held_down_stops_the_drawing(self):
        viewer = Viewer(xvfb, "/dev/zero")
        try:
            viewer.find_window()
            viewer.key_down("Escape")
            self.assertEqual(viewer.wait_exit(), 0)
        finally:
            viewer.key_up("Escape")
            viewer.kill()

    def test_the_picture_holds_until_a_key_and_modifiers_alone_do_not_count(self):
        viewer = Viewer(xvfb, self.files.write("a.raw", random_bytes(1000, 6)))
        try:
            viewer.find_window()
            wait_for(lambda: viewer.title() == f"QUARVEL - {self.files.path('a.raw')}", 5,
                     "the drawing's end")
            viewer.key("shift", "ctrl", "alt")
            time.sleep(0.5)
            self.assertIsNone(viewer.process.poll(), "the hold ended without a keystroke")
            viewer.key("x")
            self.assertEqual(viewer.wait_exit(), 0)
        finally:
            viewer.kill()

    def test_closing_the_window_stops_the_drawing_and_ends_the_hold(self):
        if not os.environ.get("CLOSE_WINDOW"):
            self.skipTest("built without X11: no tool to close a window as a window manager does")
        for name in ["/dev/urandom", self.files.write("a.raw", random_bytes(100, 10))]:
            with self.subTest(name=name):
                viewer = Viewer(xvfb, name)
                try:
                    viewer.find_window()
                    viewer.run(os.environ["CLOSE_WINDOW"], viewer.window)
                    self.assertEqual(viewer.wait_exit(), 0)
                    self.assertTrue(viewer.window_gone())
                finally:
                    viewer.kill()

    def test_ctrl_c_or_ctrl_break_in_the_window_does_not_stop_the_drawing_but_ends_with_255(self):
        for keys in ["ctrl+c", "ctrl+Pause"]:
            with self.subTest(keys=keys):
                viewer = Viewer(xvfb, "/dev/urandom")
                try:
                    viewer.find_window()
                    viewer.key(keys)
                    time.sleep(0.5)
                    self.assertIsNone(viewer.process.poll(), f"{keys} stopped the drawing")
                    viewer.key("Escape")
                    self.assertEqual(viewer.wait_exit(), 255)
                    self.assertEqual(viewer.console_text(), "^C\n")
                finally:
                    viewer.kill()

    def test_sigint_during_a_drawing_that_ends_by_itself(self):
        viewer = Viewer(xvfb, self.files.write("a.raw", random_bytes(4000, 7)))
        try:
            viewer.find_window()
            viewer.process.send_signal(signal.SIGINT)
            self.assertEqual(viewer.wait_exit(), 255)
            self.assertEqual(viewer.console_text(), "^C\n")
        finally:
            viewer.kill()


class BadInput(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def run_failing(self, name, user=None):
        viewer = Viewer(xvfb, name, user=user)
        code = viewer.wait_exit()
        return code, viewer.console_text()

    def test_files_that_cannot_be_opened(self):
        secret = self.files.write("secret.raw", b"\x00\x01", mode=0o000)
        cases = [
            (self.files.path("missing.raw"), None, "no such file or directory"),
            (self.files.path("missing/x.raw"), None, "no such file or directory"),
            (self.files.directory, None, "it is a directory"),
            (secret, 65534, "permission denied"),
        ]
        for name, user, reason in cases:
            with self.subTest(name=name):
                code, text = self.run_failing(name, user)
                self.assertEqual(code, 1)
                self.assertEqual(text, f"QUARVEL: cannot open {name}: {reason}\n")

    def test_a_name_with_control_characters_is_shown_escaped(self):
        code, text = self.run_failing("bad\x1b[31m\tname\x7f\udcff.raw")
        self.assertEqual(code, 1)
        self.assertEqual(text, "QUARVEL: cannot open bad\\x1B[31m\\x09name\\x7F\\xFF.raw: "
                               "no such file or directory\n")

    def test_a_read_only_file_is_shown_like_any_other(self):
        data = random_bytes(3000, 8)
        path = self.files.write("readonly.raw", data, mode=0o444)
        self.assertEqual(show_then_end(xvfb, path, data, user=65534)[0], 0)

    def test_a_fifo_is_drawn_until_its_writer_closes(self):
        path = self.files.path("fifo")
        os.mkfifo(path)
        data = random_bytes(50001, 9)
        viewer = Viewer(xvfb, path)

        def feed():
            with open(path, "wb") as fifo:
                for start in range(0, len(data), 777):
                    fifo.write(data[start:start + 777])
                    fifo.flush()
                    time.sleep(0.001)

        writer = threading.Thread(target=feed)
        writer.start()
        try:
            viewer.find_window()
            writer.join(timeout=20)
            expected = expected_indices(data)
            viewer.wait_for_picture(expected, 10, "the fifo's picture")
            self.assertEqual(viewer.title(), f"QUARVEL - {path}")
            viewer.key("space")
            self.assertEqual(viewer.wait_exit(), 0)
        finally:
            viewer.kill()

    def test_a_fifo_that_never_sends_still_answers_esc(self):
        path = self.files.path("fifo")
        os.mkfifo(path)
        viewer = Viewer(xvfb, path)
        with open(path, "wb"):
            try:
                viewer.find_window()
                black = bytearray(PIXELS)
                viewer.wait_for_picture(black, 10, "a black window")
                viewer.key("a")
                viewer.process.send_signal(signal.SIGINT)
                time.sleep(0.5)
                self.assertIsNone(viewer.process.poll(), "a key or Ctrl+C ended the wait for data")
                viewer.key("Escape")
                self.assertEqual(viewer.wait_exit(), 255)
                self.assertEqual(viewer.console_text(), "^C\n")
            finally:
                viewer.kill()

    def test_what_a_paused_fifo_gave_is_shown_while_it_waits(self):
        path = self.files.path("fifo")
        os.mkfifo(path)
        data = random_bytes(128000, 15)
        viewer = Viewer(xvfb, path)
        with open(path, "wb") as fifo:
            try:
                viewer.find_window()
                fifo.write(data)
                fifo.flush()
                # The writer keeps the fifo open and sends no more.
                expected = expected_indices(data)
                viewer.wait_for_picture(expected, 5, "the whole screen the fifo gave")
                viewer.key("Escape")
                self.assertEqual(viewer.wait_exit(), 0)
            finally:
                viewer.kill()

    def test_a_file_that_shrinks_while_it_is_read(self):
        path = self.files.write("shrinking.raw", b"\x01\x02" * (100 << 20))
        viewer = Viewer(xvfb, path)
        try:
            viewer.find_window()
            os.truncate(path, 1000)
            wait_for(lambda: "%" not in viewer.title(), 30, "the drawing's end")
            viewer.key("space")
            self.assertEqual(viewer.wait_exit(), 0)
        finally:
            viewer.kill()


if __name__ == "__main__":
    unittest.main()
