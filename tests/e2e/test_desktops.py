"""The desktop program on the desktops Linux users have besides a plain 24-bit X screen:
Wayland (weston nested in Xvfb), a Wayland server without a seat and a socket that is no
Wayland server's, X screens of 30, 16 and 8 bits, and an X server that refuses the
program. Each run either shows the picture or ends with one line that names the cause.

Needs QUARVEL (the program) in the environment and tests/ on PYTHONPATH."""

import os
import socket
import subprocess
import tempfile
import threading
import unittest

from support.files import Files, random_bytes
from support.program import PALETTE, expected_indices
from support.wait import wait_for
from support.window import Viewer, Weston, Xvfb, parse_xwd, show_then_end

NOWHERE = "QUARVEL: nowhere to show the picture: "
# Built without X11, the program cannot ask the X server for its colours or its reasons:
# SDL is left to find out.
HAS_X11 = os.environ.get("PROGRAM_HAS_X11", "1") == "1"
needs_x11 = unittest.skipUnless(HAS_X11, "built without X11: SDL asks the X server itself")


class Environment:
    """Stands in for an Xvfb in Viewer: the environment a run gets."""

    def __init__(self, env):
        self.variables = env

    def env(self, **extra):
        return dict(self.variables, **extra)


def one_colour_file(files, colour):
    """A screenful of pairs whose second byte is colour: a picture of that colour alone."""
    return files.write("colour.raw", bytes([0, colour]) * 64000)


def coloured_pixels(weston, xvfb, colour):
    """How many pixels of weston's output show the colour."""
    dump = subprocess.run(["xwd", "-silent", "-id", weston.window.id], env=xvfb.env(),
                          capture_output=True, timeout=20, check=True).stdout
    return sum(pixel == colour for row in parse_xwd(dump) for pixel in row)


def nowhere_line(run):
    code = run.wait_exit(timeout=20)
    return code, run.console_text()


class Wayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb("1280x1024x24")
        cls.weston = Weston(cls.xvfb)

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()
        cls.xvfb.stop()

    def setUp(self):
        self.files = Files(self)

    def coloured_pixels(self, colour):
        return coloured_pixels(self.weston, self.xvfb, colour)

    def press_escape(self, run):
        self.weston.window.keys("Escape")
        try:
            run.process.wait(timeout=1)
        except subprocess.TimeoutExpired:
            return False
        return True

    def test_a_window_on_wayland_alone_and_where_sdl_is_told_to_use_wayland(self):
        colour = 40
        path = one_colour_file(self.files, colour)
        cases = [("WAYLAND_DISPLAY alone", self.weston.env()),
                 ("SDL_VIDEODRIVER=wayland", self.weston.env(SDL_VIDEODRIVER="wayland")),
                 ("SDL_VIDEODRIVER=wayland beside an X display",
                  self.weston.env(SDL_VIDEODRIVER="wayland", DISPLAY=self.xvfb.display))]
        for case, env in cases:
            with self.subTest(case=case):
                run = Viewer(Environment(env), path)
                try:
                    # The whole picture, at least once over, inside the compositor's output.
                    wait_for(lambda: run.process.poll() is not None or
                             self.coloured_pixels(PALETTE[colour]) >= 64000, 30,
                             "the picture in weston")
                    self.assertIsNone(run.process.poll(), run.console_text())
                    # No X window of the program's own: the picture is weston's client's.
                    self.assertIsNone(run.screen.search(run.process.pid))
                    # The window has the keyboard once weston has activated it, which may come
                    # after its first picture: Esc until it is taken.
                    wait_for(lambda: self.press_escape(run), 30, "Esc to end the program")
                    self.assertEqual(run.wait_exit(), 0)
                    self.assertEqual(run.console_text(), "", "a library's words were left")
                finally:
                    run.kill()

    def test_the_compositor_ending_under_the_window_is_one_line_and_exit_1(self):
        path = one_colour_file(self.files, 41)
        xvfb = Xvfb("800x600x24")
        weston = Weston(xvfb)
        try:
            run = Viewer(Environment(weston.env()), path)
            try:
                wait_for(lambda: run.process.poll() is not None or
                         coloured_pixels(weston, xvfb, PALETTE[41]) >= 64000, 30,
                         "the picture in weston")
                weston.stop()
                self.assertEqual(run.wait_exit(), 1)
                self.assertEqual(run.console_text(),
                                 "QUARVEL: lost the display: the connection to the Wayland "
                                 f"server {weston.socket} broke\n")
            finally:
                run.kill()
        finally:
            weston.stop()
            xvfb.stop()


class WaylandServersSdlCannotUse(unittest.TestCase):
    """SDL crashes on these (a NULL seat, a foreign protocol): the program must not hand
    them over, whatever SDL_VIDEODRIVER says."""

    def setUp(self):
        self.files = Files(self)
        self.path = self.files.write("a.raw", random_bytes(4000, 1))

    def assert_one_line(self, env, cause):
        for driver in (None, "wayland"):
            with self.subTest(SDL_VIDEODRIVER=driver):
                extra = {"SDL_VIDEODRIVER": driver} if driver else {}
                run = Viewer(Environment(dict(env, **extra)), self.path)
                try:
                    code, text = nowhere_line(run)
                finally:
                    run.kill()
                self.assertEqual(code, 1, text)
                self.assertEqual(text, f"{NOWHERE}{cause} and no terminal\n")

    def test_a_compositor_without_a_seat(self):
        weston = Weston(headless=True)
        self.addCleanup(weston.stop)
        self.assert_one_line(weston.env(), f"the Wayland server {weston.socket} has no seat "
                             "(no keyboard to end the picture)")

    def test_a_socket_that_is_no_wayland_servers(self):
        directory = tempfile.mkdtemp(prefix="quarvel-foreign-")
        self.addCleanup(os.rmdir, directory)
        path = os.path.join(directory, "wayland-foreign")
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(path)
        self.addCleanup(os.unlink, path)
        self.addCleanup(listener.close)
        listener.listen(4)

        def answer_in_another_tongue():
            while True:
                try:
                    connection, _ = listener.accept()
                except OSError:
                    return
                with connection:
                    connection.recv(64)
                    connection.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n")

        threading.Thread(target=answer_in_another_tongue, daemon=True).start()
        env = dict(os.environ, WAYLAND_DISPLAY=path)
        env.pop("DISPLAY", None)
        self.assert_one_line(env, f"the socket {path} is no Wayland server's")


class XScreens(unittest.TestCase):
    def setUp(self):
        self.files = Files(self)

    def test_a_window_on_screens_of_30_24_and_16_bits(self):
        data = random_bytes(128000, 2)
        path = self.files.write("a.raw", data)
        for depth in (30, 24, 16) if HAS_X11 else (24, 16):
            with self.subTest(depth=depth):
                xvfb = Xvfb(f"1280x1024x{depth}")
                try:
                    self.assertEqual(show_then_end(xvfb, path, data, 20), (0, ""))
                finally:
                    xvfb.stop()

    @needs_x11
    def test_a_screen_of_8_bits_is_named_as_the_cause(self):
        xvfb = Xvfb("1024x768x8")
        self.addCleanup(xvfb.stop)
        run = Viewer(xvfb, self.files.write("a.raw", b"ab"))
        code, text = nowhere_line(run)
        self.assertEqual(code, 1)
        self.assertEqual(text, f"{NOWHERE}the X server {xvfb.display} shows 8-bit palette "
                               "colours, which the window cannot draw in, and no terminal\n")

    @needs_x11
    def test_a_server_that_refuses_the_program_is_named_with_its_reason(self):
        authority = os.path.join(self.files.directory, "authority")
        subprocess.run(["xauth", "-f", authority, "add", ":0", ".", "0123456789abcdef" * 2],
                       check=True, capture_output=True)
        xvfb = Xvfb(arguments=("-auth", authority))
        self.addCleanup(xvfb.stop)
        run = Viewer(xvfb, self.files.write("a.raw", b"ab"),
                     XAUTHORITY=os.path.join(self.files.directory, "none"))
        code, text = nowhere_line(run)
        self.assertEqual(code, 1)
        self.assertEqual(text, f"{NOWHERE}the X server {xvfb.display} refused the connection "
                               "(Authorization required, but no authorization protocol "
                               "specified), and no terminal\n")

    def test_no_descriptor_left_for_a_window_is_named_as_the_cause(self):
        xvfb = Xvfb()
        self.addCleanup(xvfb.stop)
        # Four descriptors: standard input, output and error, and the file.
        run = Viewer(xvfb, self.files.write("a.raw", b"ab"),
                     prefix=["sh", "-c", 'ulimit -n 4 && exec "$@"', "sh"])
        code, text = nowhere_line(run)
        self.assertEqual(code, 1)
        self.assertEqual(text, f"{NOWHERE}cannot ask the X server {xvfb.display}: too many open "
                               "files and cannot open the terminal: too many open files\n")


if __name__ == "__main__":
    unittest.main()
