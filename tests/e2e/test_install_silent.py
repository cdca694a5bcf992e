"""Silent installs (-s1, -s2) into a -d destination, from archives written by
Python's zipfile, Info-ZIP zip and p7zip, checked byte for byte; and the exit
codes of the outcomes that need no user."""
import os
import random
import unittest

import harness
from harness import BOX_TEXT, IDCANCEL, IDC_INFOTEXT, IDOK, installer, make_archive, tree_of

# Files of every shape the installer meets: text, binary, empty, nested, a
# name with spaces and one beyond ASCII.
SAMPLE_FILES = {
    "readme.txt": b"Quorix sample\r\n" * 40,
    "bin/tool.dat": bytes(random.Random(7).getrandbits(8) for _ in range(70000)),
    "bin/empty.cfg": b"",
    "docs/deep/er/guide notes.txt": b"nested " * 3000,
    "docs/caf\u00e9.txt": b"accent",
}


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

    def test_level_1_decodes_no_picture_and_level_2_shows_it(self):
        # At -s1 no dialog reaches the screen, so GDI+, the imaging component and
        # the shell are never loaded; at -s2 the dialog is shown with its picture.
        work, exe = installer("silent-libraries", make_archive("zipfile", {"a.txt": b"A"}, stored=True))
        loaded = {}
        for level in ("-s1", "-s2"):
            dest = os.path.join(work, "out" + level)
            code, dlls = harness.run_with_load_trace(exe, level, "-d" + harness.windows_path(dest))
            self.assertEqual(code, 0)
            self.assertEqual(tree_of(dest), {"a.txt": b"A"})
            loaded[level] = {path.rsplit("\\", 1)[-1] for path in dlls}
        # Nor is the destination box's autocompletion, which only a shown box can use.
        for dll in ("gdiplus.dll", "windowscodecs.dll", "shell32.dll", "shlwapi.dll"):
            self.assertNotIn(dll, loaded["-s1"])
        self.assertIn("gdiplus.dll", loaded["-s2"])
        self.assertIn("shlwapi.dll", loaded["-s2"])
        self.assertIn("comctl32.dll", loaded["-s1"])  # the trace did see the dialog's libraries

    def test_level_1_never_activates_its_hidden_dialog(self):
        """The keyboard stays with the window the user is in: a setup program the
        installation waits for finds no active window in the installer."""
        files = {"a.txt": b"A", "setup.exe": harness.recorder_bytes()}
        work, exe = installer("silent-inactive", harness.zip_bytes(files, b"SetupCode\r\nSetup=setup.exe\r\n"))
        records = harness.Records(work)
        self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(os.path.join(work, "out"))), 1000)
        start, = records.all("start")
        self.assertFalse(start["parent_has_active_window"])


class SilentExitCodeTest(unittest.TestCase):
    def test_destination_that_is_a_file_is_not_accessible(self):
        work, exe = installer("silent-badfolder", make_archive("zipfile", {"a.txt": b"x"}))
        blocker = os.path.join(work, "blocker")
        with open(blocker, "wb") as f:
            f.write(b"keep me")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(blocker))
            d.find("Error")
            self.assertIn("folder is not accessible", d.text(BOX_TEXT).replace("\r", ""))
            d.click(IDOK)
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
            self.assertTrue(d.text(BOX_TEXT).startswith("Some files could not be created."))
            d.click(IDOK)
            d.find("Quorix self-extracting archive")
            self.assertIn("Cannot create", d.text(IDC_INFOTEXT))
            d.click(IDCANCEL)  # Cancel ends the finished dialog as well as Close
            self.assertEqual(d.wait(), 9)
        self.assertEqual(tree_of(dest), {"ok.txt": b"fine"})

    def test_level_1_shows_the_closing_message_of_the_script(self):
        script = b"TextDone=Finished\r\n{\r\nAll files are in place.\r\n}\r\n"
        work, exe = installer("silent-textdone", make_archive("zipfile", {"a.txt": b"A"}, script, stored=True))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Finished")
            self.assertEqual(d.text(BOX_TEXT).strip(), "All files are in place.")
            d.click(IDOK)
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
            self.assertIn("Some installation files are corrupt", d.text(BOX_TEXT))
            d.click(IDOK)
            # The dialog stays open with the log until Close.
            d.find("Quorix self-extracting archive")
            self.assertEqual(d.text(IDOK), "Close")
            self.assertIn("Checksum error in bad.txt", d.text(IDC_INFOTEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)
        self.assertEqual(tree_of(dest)["good.txt"], b"fine")


if __name__ == "__main__":
    unittest.main()
