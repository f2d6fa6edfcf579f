"""A test's own files, and the bytes to fill them with."""

import os
import random
import shutil
import tempfile


def random_bytes(count, seed, visible=False):
    """count reproducible random bytes. visible makes every second byte, the colour of a
    pixel, other than 0, so that every pixel drawn shows on a black screen."""
    data = random.Random(seed).randbytes(count)
    if visible:
        data = bytes(b or 1 if n % 2 else b for n, b in enumerate(data))
    return data


class Files:
    """A private directory for a test's files, removed when the test ends. Others may read
    it: some tests run the program as another user."""

    def __init__(self, test):
        self.directory = tempfile.mkdtemp(prefix="quarvel-test-")
        os.chmod(self.directory, 0o755)
        test.addCleanup(shutil.rmtree, self.directory, True)

    def path(self, name):
        return os.path.join(self.directory, name)

    def write(self, name, data, mode=0o644):
        path = self.path(name)
        with open(path, "wb") as out:
            out.write(data)
        os.chmod(path, mode)
        return path
