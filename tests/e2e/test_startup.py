"""The module starts, shows STARTDLG with its built-in texts and ends with the dialog."""
import os
import unittest

import harness


class StartDialogTest(unittest.TestCase):
    def test_start_dialog_shows_and_cancel_ends_the_run(self):
        work = harness.scratch_dir("startup")
        exe = harness.make_installer(os.path.join(work, "setup.exe"), harness.zip_bytes({"a.txt": b"hello"}))
        with harness.Driver() as d:
            d.start(exe)
            d.find("Quorix self-extracting archive")
            self.assertEqual(d.text(1), "Install")
            self.assertEqual(d.text(2), "Cancel")
            self.assertEqual(d.text(103), "Bro&wse...")
            self.assertEqual(d.ask("visible", 105), "0")
            d.click(2)
            d.wait()


if __name__ == "__main__":
    unittest.main()
