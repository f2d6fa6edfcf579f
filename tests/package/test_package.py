"""The Debian package as built: what it holds, with which modes, how its files were made,
what it depends on, and what lintian says of it.

Environment: DEB (the package), SOURCE_DIR, BUILD_DIR, WITH_PAGE (1 when the page is built)."""

import configparser
import gzip
import io
import os
import subprocess
import tarfile
import tempfile
import unittest

DEB = os.environ["DEB"]
SOURCE_DIR = os.environ["SOURCE_DIR"]
BUILD_DIR = os.environ["BUILD_DIR"]
WITH_PAGE = os.environ.get("WITH_PAGE") == "1"

# Lintian warnings the package keeps, each for a reason:
ACCEPTED_WARNINGS = {
    # The package is published by the project, not uploaded to Debian: there is no
    # "intent to package" bug for the first changelog entry to close.
    "initial-upload-closes-no-bugs",
}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def data_members():
    """The package's files: path -> (tar member, contents or None)."""
    archive = subprocess.run(["dpkg-deb", "--fsys-tarfile", DEB], check=True,
                             capture_output=True).stdout
    members = {}
    with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
        for member in tar.getmembers():
            path = "/" + member.name.lstrip("./")
            data = tar.extractfile(member).read() if member.isfile() else None
            members[path.rstrip("/") or "/"] = (member, data)
    return members


def read(path):
    with open(path, "rb") as f:
        return f.read()


def system_marks_control_flow():
    """Whether any program linked here can carry the control flow protection marks:
    Debian 12's C start-up files lack them, so the linker drops them from every program,
    Debian's own too. Asked of the smallest program built with the protection on."""
    with tempfile.TemporaryDirectory() as directory:
        program = os.path.join(directory, "empty")
        subprocess.run(["cc", "-x", "c", "-fcf-protection", "-o", program, "-"],
                       input="int main(void) { return 0; }\n", text=True, check=True)
        return "x86 feature: IBT, SHSTK" in run("readelf", "-n", program)


class Contents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.members = data_members()

    def test_holds_exactly_the_files_users_need(self):
        expected = {
            "/usr/bin/quarvel",
            "/usr/share/man/man1/quarvel.1.gz",
            "/usr/share/applications/quarvel.desktop",
            "/usr/share/quarvel/QUARVEL.COM",
            "/usr/share/doc/quarvel/copyright",
            "/usr/share/doc/quarvel/changelog.Debian.gz",
        }
        if WITH_PAGE:
            expected.add("/usr/share/quarvel/quarvel.html")
        files = {path for path, (member, _) in self.members.items() if not member.isdir()}
        self.assertEqual(files, expected)

    def test_modes_and_owners_do_not_depend_on_the_builders_umask(self):
        for path, (member, _) in self.members.items():
            with self.subTest(path=path):
                self.assertEqual((member.uname, member.gname, member.uid, member.gid),
                                 ("root", "root", 0, 0))
                if member.isdir() or path == "/usr/bin/quarvel":
                    self.assertEqual(member.mode, 0o755)
                else:
                    self.assertTrue(member.isfile())
                    self.assertEqual(member.mode, 0o644)

    def test_compressed_files_are_the_sources_at_maximum_compression_without_stamps(self):
        for path, source in [
                ("/usr/share/man/man1/quarvel.1.gz", "doc/quarvel.1"),
                ("/usr/share/doc/quarvel/changelog.Debian.gz", "packaging/changelog.Debian")]:
            with self.subTest(path=path):
                data = self.members[path][1]
                flags, mtime, extra_flags = data[3], data[4:8], data[8]
                self.assertEqual(flags & 0x08, 0, "holds the file name")
                self.assertEqual(mtime, b"\0\0\0\0", "holds a time stamp")
                self.assertEqual(extra_flags, 2, "not compressed with -9")
                self.assertEqual(gzip.decompress(data), read(os.path.join(SOURCE_DIR, source)))

    def test_dos_program_is_the_one_built(self):
        self.assertEqual(self.members["/usr/share/quarvel/QUARVEL.COM"][1],
                         read(os.path.join(BUILD_DIR, "dos", "QUARVEL.COM")))

    def test_program_is_stripped(self):
        extracted = os.path.join(BUILD_DIR, "package-test-quarvel")
        with open(extracted, "wb") as f:
            f.write(self.members["/usr/bin/quarvel"][1])
        try:
            sections = run("readelf", "-S", "-W", extracted)
        finally:
            os.remove(extracted)
        self.assertIn(".text", sections)
        self.assertNotIn(".symtab", sections)
        self.assertNotIn(".debug", sections)

    def test_program_has_every_hardening_debian_checks_for(self):
        extracted = os.path.join(BUILD_DIR, "package-test-hardening")
        with open(extracted, "wb") as f:
            f.write(self.members["/usr/bin/quarvel"][1])
        try:
            options = [] if system_marks_control_flow() else ["--nocfprotection"]
            result = subprocess.run(["hardening-check", *options, extracted],
                                    capture_output=True, text=True)
        finally:
            os.remove(extracted)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Stack protected: yes", result.stdout)

    def test_desktop_entry_offers_any_file_without_a_menu_item(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read_string(self.members["/usr/share/applications/quarvel.desktop"][1].decode())
        keys = entry["Desktop Entry"]
        self.assertEqual(keys["Type"], "Application")
        self.assertEqual(keys["Exec"], "quarvel %f")
        self.assertEqual(keys["NoDisplay"], "true")
        types = keys["MimeType"].rstrip(";").split(";")
        # Every regular file's type derives from this one, so QUARVEL is offered for any.
        self.assertIn("application/octet-stream", types)
        # A type named here may make QUARVEL its default where nothing else names it, or
        # where QUARVEL sorts first: text is the text editors'. NoDisplay does not stop it.
        self.assertEqual([t for t in types if t.startswith("text/")], [])

    def test_copyright_is_machine_readable(self):
        text = self.members["/usr/share/doc/quarvel/copyright"][1].decode()
        self.assertTrue(text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        for field in ("Upstream-Name: QUARVEL", "Files: *", "Copyright: ", "License: "):
            self.assertIn("\n" + field, text)


class Control(unittest.TestCase):
    def field(self, name):
        return run("dpkg-deb", "--field", DEB, name).strip()

    def test_name_follows_debians_convention(self):
        expected = "{}_{}_{}.deb".format(self.field("Package"), self.field("Version"),
                                         self.field("Architecture"))
        self.assertEqual(os.path.basename(DEB), expected)
        self.assertRegex(expected, r"^quarvel_\d+\.\d+-\d+_[a-z0-9]+\.deb$")

    def test_depends_on_the_package_of_every_library_the_program_links(self):
        program = os.path.join(BUILD_DIR, "quarvel")
        needed = [line.split()[-1] for line in run("objdump", "-p", program).splitlines()
                  if line.strip().startswith("NEEDED")]
        self.assertIn("libSDL2-2.0.so.0", needed)
        depends = {entry.split()[0] for entry in self.field("Depends").split(", ")}
        resolved = {}
        for line in run("ldd", program).splitlines():
            if "=>" in line:
                name, path = line.split()[0], line.split()[2]
                resolved[name] = path
        for library in needed:
            with self.subTest(library=library):
                # Owners are recorded under /lib or /usr/lib; the directory and name decide.
                pattern = "*/{}/{}".format(os.path.basename(os.path.dirname(resolved[library])),
                                           library)
                owners = {line.split(":")[0] for line in run("dpkg-query", "-S", pattern).splitlines()}
                self.assertTrue(owners & depends, "{} comes from {}, not in {}".format(
                    library, owners, depends))


class Lintian(unittest.TestCase):
    def test_no_errors_and_no_warnings_but_the_accepted_ones(self):
        result = subprocess.run(["lintian", "--no-tag-display-limit", DEB],
                                capture_output=True, text=True)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "X:")]
        unexpected = [line for line in tags
                      if not (line.startswith("W:") and line.split()[2] in ACCEPTED_WARNINGS)]
        self.assertEqual(unexpected, [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
