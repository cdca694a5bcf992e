"""Silent installs (-s1, -s2) into a -d destination, from archives written by
Python's zipfile, Info-ZIP zip and p7zip, checked byte for byte; and the exit
codes of the outcomes that need no user.

The helpers at the top are shared by the other test_install modules.
"""
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile

import harness

# Files of every shape the installer meets: text, binary, empty, nested, a
# name with spaces and one beyond ASCII.
SAMPLE_FILES = {
    "readme.txt": b"Quorix sample\r\n" * 40,
    "bin/tool.dat": bytes(random.Random(7).getrandbits(8) for _ in range(70000)),
    "bin/empty.cfg": b"",
    "docs/deep/er/guide notes.txt": b"nested " * 3000,
    "docs/caf\u00e9.txt": b"accent",
}


def write_tree(root, files):
    for name, data in files.items():
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def set_zip_comment(archive, comment):
    """Replaces the end record's comment of an archive that has none, leaving
    everything the tool wrote untouched."""
    end = archive.rfind(b"PK\x05\x06")
    assert end >= 0 and len(archive) - end == 22, "archive already has a comment"
    return archive[:end + 20] + struct.pack("<H", len(comment)) + comment


def make_archive(tool, files, comment=b"", stored=False):
    """The bytes of a ZIP archive of `files` written by `tool`: "zipfile",
    "infozip" or "7z"."""
    if tool == "zipfile":
        method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
        return harness.zip_bytes(files, comment=comment, compression=method)
    work = tempfile.mkdtemp(dir=harness.scratch_dir())
    try:
        tree = os.path.join(work, "tree")
        write_tree(tree, files)
        out = os.path.join(work, "out.zip")
        if tool == "infozip":
            command = ["zip", "-r", "-X", "-q"] + (["-0"] if stored else []) + [out, "."]
        else:
            command = ["7z", "a", "-tzip", "-bd", "-y"] + (["-mx0"] if stored else []) + [out, "."]
        subprocess.run(command, cwd=tree, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            data = f.read()
        return set_zip_comment(data, comment) if comment else data
    finally:
        shutil.rmtree(work, ignore_errors=True)


def installer(name, archive):
    work = harness.scratch_dir(name)
    return work, harness.make_installer(os.path.join(work, "setup.exe"), archive)


def tree_of(root):
    """Every file below `root` by its archive-style name, with its bytes."""
    found = {}
    for folder, _, names in os.walk(root):
        for n in names:
            path = os.path.join(folder, n)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    return found


class SilentInstallTest(unittest.TestCase):
    def check_install(self, tool, level, stored=False):
        work, exe = installer(f"silent-{tool}-{level}-{int(stored)}",
                              make_archive(tool, SAMPLE_FILES, stored=stored))
        dest = os.path.join(work, "target dir", "app")  # missing folders are created
        code = harness.run_module(exe, level, "-d" + harness.windows_path(dest))
        self.assertEqual(code, 0)
        self.assertEqual(tree_of(dest), SAMPLE_FILES)

    def test_every_tool_at_both_levels(self):
        for tool in ("zipfile", "infozip", "7z"):
            for level in ("-s1", "-s2"):
                with self.subTest(tool=tool, level=level):
                    self.check_install(tool, level)

    def test_stored_members(self):
        for tool in ("zipfile", "infozip", "7z"):
            with self.subTest(tool=tool):
                self.check_install(tool, "-s1", stored=True)

    def test_overwrite_replaces_or_keeps_existing_files_without_asking(self):
        files = {"a.txt": b"new contents", "b.txt": b"only in archive"}
        for script, expected in ((b"Overwrite=2\r\n", b"old"), (b"Overwrite\r\n", b"new contents")):
            with self.subTest(script=script):
                work, exe = installer("silent-overwrite", make_archive("zipfile", files, comment=script, stored=True))
                dest = os.path.join(work, "out")
                os.makedirs(dest)
                with open(os.path.join(dest, "a.txt"), "wb") as f:
                    f.write(b"old")
                self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(dest)), 0)
                self.assertEqual(tree_of(dest), {"a.txt": expected, "b.txt": b"only in archive"})


class SilentExitCodeTest(unittest.TestCase):
    def test_destination_that_is_a_file_is_not_accessible(self):
        work, exe = installer("silent-badfolder", make_archive("zipfile", {"a.txt": b"x"}))
        blocker = os.path.join(work, "blocker")
        with open(blocker, "wb") as f:
            f.write(b"keep me")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(blocker))
            d.find("Error")
            self.assertIn("folder is not accessible", d.text(65535).replace("\r", ""))
            d.click(1)
            self.assertEqual(d.wait(), 1)
        with open(blocker, "rb") as f:
            self.assertEqual(f.read(), b"keep me")

    def test_file_that_cannot_be_created_gives_the_create_summary_and_code_9(self):
        work, exe = installer("silent-create", make_archive("zipfile", {"taken": b"file", "ok.txt": b"fine"},
                                                           b"Overwrite=1\r\n", stored=True))
        dest = os.path.join(work, "out")
        os.makedirs(os.path.join(dest, "taken"))  # a folder where the file should go
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Error")
            self.assertTrue(d.text(65535).startswith("Some files could not be created."))
            d.click(1)
            d.find("Quorix self-extracting archive")
            self.assertIn("Cannot create", d.text(104))
            d.click(2)  # Cancel ends the finished dialog as well as Close
            self.assertEqual(d.wait(), 9)
        self.assertEqual(tree_of(dest), {"ok.txt": b"fine"})

    def test_level_1_shows_the_closing_message_of_the_script(self):
        script = b"TextDone=Finished\r\n{\r\nAll files are in place.\r\n}\r\n"
        work, exe = installer("silent-textdone", make_archive("zipfile", {"a.txt": b"A"}, script, stored=True))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Finished")
            self.assertEqual(d.text(65535).strip(), "All files are in place.")
            d.click(1)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(tree_of(dest), {"a.txt": b"A"})

    def test_damaged_member_gives_the_checksum_summary_and_code_3(self):
        data = bytearray(make_archive("zipfile", {"good.txt": b"fine", "bad.txt": b"0123456789" * 50},
                                      stored=True))
        at = data.find(b"0123456789")
        data[at + 100] ^= 0xFF  # the stored data no longer matches its CRC
        work, exe = installer("silent-crc", bytes(data))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Error")
            self.assertIn("Some installation files are corrupt", d.text(65535))
            d.click(1)
            # The dialog stays open with the log until Close.
            d.find("Quorix self-extracting archive")
            self.assertEqual(d.text(1), "Close")
            self.assertIn("Checksum error in bad.txt", d.text(104))
            d.click(1)
            self.assertEqual(d.wait(), 3)
        self.assertEqual(tree_of(dest)["good.txt"], b"fine")


if __name__ == "__main__":
    unittest.main()
