"""Hostile archives through the real module and qrx-unpack.exe under Wine.

Members shared by many central headers (an overlap bomb) in the two shapes
that used to pass the overlap check: headers whose disk numbers alternate in
an archive of one volume, and copies that each follow a tiny member placed in
front of them. Extraction stops after one member's worth of data.

Entry names whose full path is too long for the system, which counts a path's
length in 16-bit bytes: one unit too long is refused before any call (nothing
is made, not even its folders), the longest it takes still reaches the system,
and a name that would wrap around to a prefix of the destination's own path
writes nothing beside the destination."""
import os
import subprocess
import sys
import unittest
import zipfile

import harness
from harness import BOX_TEXT, IDC_INFOTEXT, IDOK, installer, tree_of

UNPACK = os.path.join(harness.BUILD, "qrx-unpack.exe")
MAKER = os.path.join(harness.SOURCE, "tests", "engine", "make_archives.py")
LONGEST = 32767  # units of the long-path form «\\?\» + full path


def made_case(name):
    """The archive bytes and the expected tree of one case of the engine's maker."""
    out = harness.scratch_dir("hostile-cases")
    subprocess.run([sys.executable, MAKER, out, name], check=True)
    with open(os.path.join(out, name, "archive"), "rb") as f:
        archive = f.read()
    return archive, tree_of(os.path.join(out, name, "expected"))


def name_of_length(units):
    """A relative name of 200-unit folders and a last part, `units` long."""
    name = ""
    while len(name) < units:
        if name:
            name += "/"
        name += "a" * min(200, units - len(name))
    return name[:-1] + "b" if name.endswith("/") else name


def long_name_archive(name):
    path = os.path.join(harness.scratch_dir(), "long-name.zip")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        z.writestr(name, b"DATA")
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def full_length_name(dest, total):
    """A name whose long-path form below the destination has `total` units."""
    return name_of_length(total - 4 - len(harness.windows_path(dest)) - 1)


class OverlapBombTest(unittest.TestCase):
    def check_install(self, case):
        archive, expected = made_case(case)
        work, exe = installer("hostile-" + case, archive)
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Error")
            self.assertIn("corrupt", d.text(BOX_TEXT))
            d.click(IDOK)
            d.find(harness.MAIN)
            self.assertIn('The file "copy01.bin" header is corrupt', d.text(IDC_INFOTEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)
        self.assertEqual(tree_of(dest), expected)
        self.assertEqual(len(expected["copy00.bin"]), 2 << 20)

    def test_disk_numbers_mean_nothing_in_one_volume(self):
        self.check_install("raw_overlap_disk_numbers")

    def test_copies_that_follow_a_tiny_member(self):
        self.check_install("raw_overlap_in_order")


class OutputPathLengthTest(unittest.TestCase):
    def unpack(self, folder, name):
        """Runs qrx-unpack.exe on an archive of `name` into folder/dest."""
        dest = os.path.join(folder, "dest")
        archive = os.path.join(folder, "a.zip")
        with open(archive, "wb") as f:
            f.write(long_name_archive(name))
        code = harness.run_module(UNPACK, harness.windows_path(archive), "-o" + harness.windows_path(dest))
        return code, dest

    def test_one_unit_too_long_is_refused_before_any_call(self):
        folder = harness.scratch_dir("hostile-path-over")
        dest = os.path.join(folder, "dest")
        code, dest = self.unpack(folder, full_length_name(dest, LONGEST + 1))
        self.assertEqual(code, 9)
        self.assertEqual(os.listdir(dest), [])  # not even its folders were made
        self.assertEqual(sorted(os.listdir(folder)), ["a.zip", "dest"])

    def test_the_longest_path_reaches_the_system(self):
        folder = harness.scratch_dir("hostile-path-longest")
        dest = os.path.join(folder, "dest")
        code, dest = self.unpack(folder, full_length_name(dest, LONGEST))
        # Wine makes the folders in front of it as far as the Unix path limit
        # allows, then fails the file; Windows would create it.
        self.assertEqual(code, 9)
        self.assertEqual(os.listdir(dest), ["a" * 200])
        self.assertEqual(sorted(os.listdir(folder)), ["a.zip", "dest"])

    def test_a_wrapping_name_writes_nothing_beside_the_destination(self):
        # A 32,765-unit name wraps around to a short prefix of the destination's
        # own path, which names a file beside it.
        folder = harness.scratch_dir("hostile-path-wrap")
        code, dest = self.unpack(folder, name_of_length(32765))
        self.assertEqual(code, 9)
        self.assertEqual(os.listdir(dest), [])
        self.assertEqual(sorted(os.listdir(folder)), ["a.zip", "dest"])

    def test_the_module_refuses_it_as_a_file_that_cannot_be_created(self):
        work, exe = installer("hostile-path-module", long_name_archive(name_of_length(32765)))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Error")
            self.assertTrue(d.text(BOX_TEXT).startswith("Some files could not be created."))
            d.click(IDOK)
            d.find(harness.MAIN)
            self.assertIn("Cannot create aaaa", d.text(IDC_INFOTEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 9)
        self.assertEqual(os.listdir(dest), [])
        self.assertEqual(sorted(os.listdir(work)), ["out", "setup.exe"])


if __name__ == "__main__":
    unittest.main()
