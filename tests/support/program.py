"""The program as the tests see it: which binary runs, its texts and its palette read from
the very sources it is built from, and the picture a file's bytes must give."""

import ast
import os
import re

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEXTS_FILE = os.path.join(SOURCE_DIR, "viewer", "texts.h")
PALETTE_FILE = os.path.join(SOURCE_DIR, "tests", "data", "vga-default-palette.txt")

WIDTH, HEIGHT, PIXELS = 320, 200, 64000


def quarvel():
    """The program under test, which ctest names in QUARVEL (the build's own, or its
    sanitized twin); never one that happens to be on the PATH. Absolute, since tests run
    it from directories of their own."""
    program = os.environ.get("QUARVEL")
    if not program:
        raise RuntimeError("QUARVEL, the program to test, is not set in the environment")
    return os.path.abspath(program)


def read_palette(path=PALETTE_FILE):
    """The VGA's default palette as 8-bit (red, green, blue): each 6-bit value v widened to
    (v << 2) | (v >> 4), as the VGA's DAC shows it."""
    palette = {}
    with open(path) as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                index, *rgb = (int(field) for field in line.split())
                palette[index] = tuple((v << 2) | (v >> 4) for v in rgb)
    if sorted(palette) != list(range(256)):
        raise AssertionError(f"{path} does not give each of the 256 entries once")
    return [palette[index] for index in range(256)]


PALETTE = read_palette()


def program_text(name):
    """One of the program's texts (banner, usage, ...) as its code page 437 bytes, read from
    the one place the program itself takes it from."""
    with open(TEXTS_FILE) as source:
        found = re.search(r"\b%s_text\s*=\s*QUARVEL_TEXT\((\"(?:[^\"\\]|\\.)*\")\)" % name,
                          source.read())
    if found is None:
        raise AssertionError(f"no {name}_text in {TEXTS_FILE}")
    return ast.literal_eval("b" + found.group(1))


BANNER_CP437 = program_text("banner")
BANNER = BANNER_CP437.decode("cp437")
USAGE = program_text("usage").decode("cp437")


def expected_indices(data, first_pair=0):
    """The colour index at each of the 64000 places once every whole pair of data is drawn:
    the second byte of pair n lands on place n mod 64000. first_pair is the number of the
    pair data starts with, for the tail of a file too big to hand over whole."""
    picture = bytearray(PIXELS)
    for n in range(len(data) // 2):
        picture[(first_pair + n) % PIXELS] = data[2 * n + 1]
    return picture


def expected_rows(data):
    """The same picture as rows of (red, green, blue)."""
    indices = expected_indices(data)
    return [[PALETTE[index] for index in indices[y * WIDTH:(y + 1) * WIDTH]]
            for y in range(HEIGHT)]
