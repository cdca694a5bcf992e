"""The module starts, shows STARTDLG with its built-in texts and ends with the dialog."""
import os
import unittest

import harness


class StartDialogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        work = harness.scratch_dir("startup")
        cls.exe = harness.make_installer(os.path.join(work, "setup.exe"), harness.zip_bytes({"a.txt": b"hello"}))

    def test_start_dialog_shows_and_cancel_ends_the_run_as_cancelled(self):
        with harness.Driver() as d:
            d.start(self.exe)
            d.find("Quorix self-extracting archive")
            self.assertEqual(d.text(1), "Install")
            self.assertEqual(d.text(2), "Cancel")
            self.assertEqual(d.text(103), "Bro&wse...")
            self.assertEqual(d.ask("visible", 105), "0")
            d.click(2)
            self.assertEqual(d.wait(), 255)


if __name__ == "__main__":
    unittest.main()
