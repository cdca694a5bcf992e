"""The module starts, shows STARTDLG with its built-in texts and ends with the dialog."""
import os
import unittest

import harness
from harness import IDCANCEL, IDC_BROWSE, IDC_DESTEDITTITLE, IDC_PROGRESSTITLE, IDC_SEPARATOR, IDOK, MAIN


class StartDialogTest(unittest.TestCase):
    def installer(self, name, comment=b""):
        work = harness.scratch_dir("startup-" + name)
        return harness.make_installer(os.path.join(work, "setup.exe"),
                                      harness.zip_bytes({"a.txt": b"hello"}, comment))

    def test_start_dialog_shows_and_cancel_ends_the_run_as_cancelled(self):
        exe = self.installer("plain")
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            # Without a setup program the dialog offers to extract.
            self.assertEqual(d.text(IDOK), "Extract")
            self.assertEqual(d.text(IDC_PROGRESSTITLE), "Extraction progress")
            self.assertEqual(d.text(IDCANCEL), "Cancel")
            self.assertEqual(d.text(IDC_DESTEDITTITLE), "&Destination folder")
            self.assertEqual(d.text(IDC_BROWSE), "Bro&wse...")
            self.assertEqual(d.ask("visible", IDC_SEPARATOR), "0")
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)

    def test_setup_command_keeps_the_install_texts(self):
        exe = self.installer("setup", b"Setup=notepad.exe\r\n")
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            self.assertEqual(d.text(IDOK), "Install")
            self.assertEqual(d.text(IDC_PROGRESSTITLE), "Installation progress")
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)


if __name__ == "__main__":
    unittest.main()
