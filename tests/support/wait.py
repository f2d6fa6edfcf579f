"""Polling for what a real program shows, with a clear failure."""

import time


def wait_for(condition, timeout, what):
    """Polls condition until it gives something true and returns that; fails clearly after
    timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.03)
