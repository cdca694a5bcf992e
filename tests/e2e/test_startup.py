"""The module starts, shows STARTDLG with its built-in texts and ends with the dialog."""
import os
import unittest

import harness

CAPTION = "Quorix self-extracting archive"


class StartDialogTest(unittest.TestCase):
    def installer(self, name, comment=b""):
        work = harness.scratch_dir("startup-" + name)
        return harness.make_installer(os.path.join(work, "setup.exe"),
                                      harness.zip_bytes({"a.txt": b"hello"}, comment))

    def test_start_dialog_shows_and_cancel_ends_the_run_as_cancelled(self):
        exe = self.installer("plain")
        with harness.Driver() as d:
            d.start(exe)
            d.find(CAPTION)
            # Without a setup program the dialog offers to extract.
            self.assertEqual(d.text(1), "Extract")
            self.assertEqual(d.text(107), "Extraction progress")
            self.assertEqual(d.text(2), "Cancel")
            self.assertEqual(d.text(101), "&Destination folder")
            self.assertEqual(d.text(103), "Bro&wse...")
            self.assertEqual(d.ask("visible", 105), "0")
            d.click(2)
            self.assertEqual(d.wait(), 255)

    def test_setup_command_keeps_the_install_texts(self):
        exe = self.installer("setup", b"Setup=notepad.exe\r\n")
        with harness.Driver() as d:
            d.start(exe)
            d.find(CAPTION)
            self.assertEqual(d.text(1), "Install")
            self.assertEqual(d.text(107), "Installation progress")
            d.click(2)
            self.assertEqual(d.wait(), 255)


if __name__ == "__main__":
    unittest.main()
