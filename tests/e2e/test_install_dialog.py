"""Interactive installs driven by the test driver: the license accepted and
declined, Pause then Continue, Cancel during extraction, Close after errors,
the password prompt, and the exit code of each outcome."""
import os
import subprocess
import sys
import time
import unittest

import harness

sys.path.insert(0, os.path.join(harness.SOURCE, "tests", "unit", "engine", "crypto"))
from make_fixtures import made_refusing  # noqa: E402  (the refused wrong passwords include "wrong")
from harness import (
    BOX_TEXT, IDCANCEL, IDC_DESTEDIT, IDC_DESTEDITTITLE, IDC_INFOTEXT, IDC_LICENSE_TEXT, IDC_PASSWORD_EDIT,
    IDC_PASSWORD_FILE, IDC_PROGRESSTITLE, IDOK, MAIN, MANY_FILES, installer, make_archive, tree_of, wait_until)

LICENSE_SCRIPT = b"License=Terms of use\r\n{\r\nYou agree.\r\n}\r\n"


def start_interactive(d, exe, dest):
    """Starts the installer, waits for the main dialog and enters the destination."""
    d.start(exe)
    d.find(MAIN)
    d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))


class StartTest(unittest.TestCase):
    def test_without_a_script_the_dialog_offers_plain_extraction(self):
        work, exe = installer("dialog-no-script", make_archive("zipfile", {"a.txt": b"A"}, stored=True))
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            self.assertEqual(d.text(IDOK), "Extract")
            self.assertEqual(d.text(IDC_PROGRESSTITLE), "Extraction progress")
            intro = d.text(IDC_INFOTEXT)  # the built-in introduction, as plain text
            self.assertIn("Press Extract button to start extraction.", intro)
            self.assertIn("created automatically before extraction.", intro)
            self.assertEqual(d.text(IDC_DESTEDIT), harness.windows_path(os.getcwd()))  # the current directory
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)


class LicenseTest(unittest.TestCase):
    def test_accepted_license_leads_to_the_installation(self):
        work, exe = installer("dialog-license-yes", make_archive("zipfile", {"a.txt": b"A"}, LICENSE_SCRIPT, True))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe)
            d.find("Terms of use")
            self.assertEqual(d.text(IDC_LICENSE_TEXT).strip(), "You agree.")
            self.assertEqual(d.text(IDOK), "Accept")
            d.click(IDOK)
            d.find(MAIN)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(dest))
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(tree_of(dest), {"a.txt": b"A"})

    def test_declined_license_extracts_nothing_and_exits_255(self):
        for decline in ("button", "close box"):
            with self.subTest(decline=decline):
                work, exe = installer("dialog-license-no", make_archive("zipfile", {"a.txt": b"A"}, LICENSE_SCRIPT, True))
                with harness.Driver() as d:
                    d.start(exe, "-d" + harness.windows_path(os.path.join(work, "out")))
                    d.find("Terms of use")
                    if decline == "button":
                        d.click(IDCANCEL)
                    else:
                        d.ask("close")
                    self.assertEqual(d.wait(), 255)
                self.assertFalse(os.path.exists(os.path.join(work, "out")))

    def test_silent_level_1_skips_the_license(self):
        work, exe = installer("dialog-license-s1", make_archive("zipfile", {"a.txt": b"A"}, LICENSE_SCRIPT, True))
        dest = os.path.join(work, "out")
        self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(dest)), 0)
        self.assertEqual(tree_of(dest), {"a.txt": b"A"})


class ExtractionControlTest(unittest.TestCase):
    def test_pause_holds_the_extraction_until_continue(self):
        work, exe = installer("dialog-pause", make_archive("zipfile", MANY_FILES, stored=True))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            start_interactive(d, exe, dest)
            self.assertEqual(d.text(IDOK), "Extract")
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDC_DESTEDITTITLE).startswith("Extracting many")))
            self.assertEqual(d.text(IDOK), "Pause")
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDOK) == "Continue"))
            held = d.text(IDC_DESTEDITTITLE)
            time.sleep(1.0)
            self.assertEqual(d.text(IDC_DESTEDITTITLE), held)  # no entry moved on while paused
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDOK) == "Pause" or d.text(IDC_DESTEDITTITLE) != held))
            self.assertEqual(d.wait(), 0)
        self.assertEqual(tree_of(dest), MANY_FILES)

    def test_cancel_while_paused_ends_the_pause_and_the_extraction(self):
        work, exe = installer("dialog-pause-cancel", make_archive("zipfile", MANY_FILES, stored=True))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            start_interactive(d, exe, dest)
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDC_DESTEDITTITLE).startswith("Extracting many")))
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDOK) == "Continue"))
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)
        self.assertLess(len(tree_of(dest)), len(MANY_FILES))

    def test_cancel_during_extraction_stops_it_and_exits_255(self):
        work, exe = installer("dialog-cancel", make_archive("zipfile", MANY_FILES, stored=True))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            start_interactive(d, exe, dest)
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDC_DESTEDITTITLE).startswith("Extracting many")))
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)
        self.assertLess(len(tree_of(dest)), len(MANY_FILES))

    def test_errors_keep_the_dialog_open_until_close(self):
        data = bytearray(make_archive("zipfile", {"bad.bin": b"\x11" * 3000, "ok.txt": b"fine"}, stored=True))
        data[data.find(b"\x11" * 3000) + 5] ^= 0x01
        work, exe = installer("dialog-errors", bytes(data))
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            start_interactive(d, exe, dest)
            d.click(IDOK)
            d.find("Error")
            d.click(IDOK)
            d.find(MAIN)
            self.assertEqual(d.text(IDOK), "Close")
            self.assertIn("Checksum error in bad.bin", d.text(IDC_INFOTEXT))
            self.assertEqual(d.ask("visible", IDC_DESTEDIT), "0")  # the destination box made way for the status line
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)
        self.assertEqual(tree_of(dest)["ok.txt"], b"fine")

    def test_cancel_before_installing_exits_255(self):
        work, exe = installer("dialog-cancel-early", make_archive("zipfile", {"a.txt": b"A"}, stored=True))
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)

    def test_empty_destination_is_not_accessible(self):
        work, exe = installer("dialog-empty-dest", make_archive("zipfile", {"a.txt": b"A"}, stored=True))
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            d.ask("settext", IDC_DESTEDIT, "")
            d.click(IDOK)
            d.find("Error")
            self.assertIn("folder is not accessible", d.text(BOX_TEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 1)


class PasswordTest(unittest.TestCase):
    FILES = {"one.txt": b"first secret", "two.txt": b"second secret"}

    def encrypted_installer(self, name, plain_first=False):
        """Info-ZIP's traditional encryption; optionally behind one plain file."""
        work = harness.scratch_dir(name)
        tree = os.path.join(work, "tree")
        os.makedirs(tree)
        for n, data in {**self.FILES, "plain.txt": b"open"}.items():
            with open(os.path.join(tree, n), "wb") as f:
                f.write(data)
        archive = os.path.join(work, "enc.zip")

        def make():
            if plain_first:
                subprocess.run(["zip", "-q", "-X", "-0", archive, "plain.txt"], cwd=tree, check=True)
            subprocess.run(["zip", "-q", "-X", "-0", "-P", "s3cret", archive, "one.txt", "two.txt"], cwd=tree,
                           check=True)

        # The encryption header is random: made again in the rare case that the
        # "wrong" typed below would pass its check byte.
        made_refusing(archive, make, b"s3cret")
        with open(archive, "rb") as f:
            return work, harness.make_installer(os.path.join(work, "setup.exe"), f.read())

    def test_password_is_asked_once_for_two_files(self):
        work, exe = self.encrypted_installer("dialog-password")
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s2", "-d" + harness.windows_path(dest))
            d.find("Enter password")
            d.ask("settext", IDC_PASSWORD_EDIT, "s3cret")
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(tree_of(dest), self.FILES)

    def test_wrong_password_is_told_forgotten_and_asked_again(self):
        work, exe = self.encrypted_installer("dialog-password-wrong")
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s2", "-d" + harness.windows_path(dest))
            d.find("Enter password")
            self.assertEqual(d.text(IDC_PASSWORD_FILE), "one.txt")
            d.ask("settext", IDC_PASSWORD_EDIT, "wrong")
            d.click(IDOK)
            d.find("Error")
            self.assertEqual(d.text(BOX_TEXT), "Incorrect password for one.txt")
            d.click(IDOK)
            d.find("Enter password")  # the wrong password was forgotten: asked again
            d.ask("settext", IDC_PASSWORD_EDIT, "s3cret")
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)  # the right one is kept for two.txt
        self.assertEqual(tree_of(dest), self.FILES)

    def test_password_from_the_command_line_asks_nothing(self):
        work, exe = self.encrypted_installer("dialog-password-switch")
        dest = os.path.join(work, "out")
        self.assertEqual(harness.run_module(exe, "-s1", "-ps3cret", "-d" + harness.windows_path(dest)), 0)
        self.assertEqual(tree_of(dest), self.FILES)

    def test_cancelled_password_prompt_exits_255(self):
        # A plain file comes first, so the run has extracted something when it is cancelled.
        work, exe = self.encrypted_installer("dialog-password-cancel", plain_first=True)
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s2", "-d" + harness.windows_path(dest))
            d.find("Enter password")
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)
        # The cancelled run takes back what it had extracted, the folder it made included.
        self.assertFalse(os.path.exists(dest))


if __name__ == "__main__":
    unittest.main()
