"""What every Python suite of the project shares (tests/ and bench/run): ctest puts
tests/ on PYTHONPATH, so that a suite says `from support.program import PALETTE`.

- program: the program under test, its texts, its palette and the picture a file gives
- files: a test's private directory of files, and reproducible random bytes
- wait: polling with a clear failure
- window: a private X server, a window driven and read back, quarvel in a window
- terminal: tmux as a real terminal, quarvel in a pane, a pseudo-terminal of the test's own
- wine: a private Wine prefix and X server for quarvel.exe
"""
