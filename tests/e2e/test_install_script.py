"""Scripts in the archive comment: TempMode with and without its question and
the folder removed afterwards, Delete before extraction, SavePath remembered
across two runs, and one script that uses every command."""
import glob
import os
import shutil
import subprocess
import unittest

import harness
from harness import (
    BOX_TEXT, IDCANCEL, IDC_BROWSE, IDC_DESTEDIT, IDC_INFOTEXT, IDC_LICENSE_TEXT, IDC_PROGRESSTITLE, IDNO,
    IDOK, IDYES, MAIN, MANY_FILES, installer, make_archive, tree_of, wait_until)


def temp_folders():
    """The QrxSFX folders in the prefix's temporary folders."""
    prefix = os.environ.get("WINEPREFIX", os.path.join(harness.SOURCE, "build", "wine", "prefix"))
    pattern = os.path.join(prefix, "drive_c", "users", "*", "**", "QrxSFX*")
    return set(glob.glob(pattern, recursive=True))


class TempModeTest(unittest.TestCase):
    def test_files_go_to_a_fresh_folder_that_is_removed_at_the_end(self):
        work, exe = installer("script-temp", make_archive("zipfile", MANY_FILES, b"TempMode\r\n", stored=True))
        before = temp_folders()
        with harness.Driver() as d:
            d.start(exe)  # TempMode installs at once, without the question
            d.find(MAIN)
            self.assertEqual(d.ask("enabled", IDC_DESTEDIT), "0")
            self.assertEqual(d.ask("enabled", IDC_BROWSE), "0")
            seen = []
            self.assertTrue(wait_until(lambda: seen.extend(temp_folders() - before) or seen))
            folder = seen[0]
            self.assertRegex(os.path.basename(folder), r"^QrxSFX\d+$")
            self.assertEqual(d.wait(), 0)
        self.assertFalse(os.path.exists(folder))

    def test_question_answered_yes_installs_and_no_cancels(self):
        script = b"TempMode=Install the demo?\\nIt is small.,Demo question\r\n"
        for answer, code in ((IDYES, 0), (IDNO, 255)):
            with self.subTest(answer=answer):
                work, exe = installer("script-temp-ask", make_archive("zipfile", {"a.txt": b"A"}, script, True))
                before = temp_folders()
                with harness.Driver() as d:
                    d.start(exe)
                    d.find("Demo question")
                    self.assertEqual(d.text(BOX_TEXT).replace("\r", ""), "Install the demo?\nIt is small.")
                    d.click(answer)
                    self.assertEqual(d.wait(), code)
                self.assertEqual(temp_folders() - before, set())

    def test_silent_switch_suppresses_the_question(self):
        script = b"TempMode=Install?,Question\r\n"
        work, exe = installer("script-temp-s1", make_archive("zipfile", {"a.txt": b"A"}, script, True))
        before = temp_folders()
        self.assertEqual(harness.run_module(exe, "-s1"), 0)
        self.assertEqual(temp_folders() - before, set())


class DeleteTest(unittest.TestCase):
    def test_matching_files_and_folders_go_before_extraction(self):
        script = b"Delete=*.log\r\nDelete=olddir\r\nDelete=missing*\r\n"
        work, exe = installer("script-delete", make_archive("zipfile", {"new.log": b"fresh"}, script, True))
        dest = os.path.join(work, "out")
        os.makedirs(os.path.join(dest, "olddir", "inner"))
        for name, data in (("old.log", b"x"), ("keep.txt", b"kept"), ("olddir/inner/f.txt", b"y")):
            with open(os.path.join(dest, *name.split("/")), "wb") as f:
                f.write(data)
        os.chmod(os.path.join(dest, "old.log"), 0o444)  # read-only does not protect it
        self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(dest)), 0)
        self.assertEqual(tree_of(dest), {"keep.txt": b"kept", "new.log": b"fresh"})
        self.assertFalse(os.path.exists(os.path.join(dest, "olddir")))


class SavePathTest(unittest.TestCase):
    def test_chosen_destination_is_offered_on_the_next_run(self):
        work = harness.scratch_dir("script-savepath")
        first = harness.windows_path(os.path.join(work, "scripted"))
        chosen = os.path.join(work, "chosen")
        script = b"Path=" + first.encode() + b"\r\nSavePath\r\n"
        value = first.replace(":", "%").replace("\\", "%")
        subprocess.run([harness.WINE, "reg", "delete", "HKCU\\Software\\Quorix SFX", "/v", value, "/f"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        exe = harness.make_installer(os.path.join(work, "setup.exe"),
                                     make_archive("zipfile", {"a.txt": b"A"}, script, True))
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            self.assertEqual(d.text(IDC_DESTEDIT), first)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(chosen))
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(tree_of(chosen), {"a.txt": b"A"})
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            self.assertEqual(d.text(IDC_DESTEDIT), harness.windows_path(chosen))
            self.assertEqual(d.ask("combo", IDC_DESTEDIT).split("\t"), [first, harness.windows_path(chosen)])
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)


class EveryCommandTest(unittest.TestCase):
    def test_script_with_every_command(self):
        # TempMode, the fifteenth, moves the destination away; TempModeTest covers it.
        work = harness.scratch_dir("script-every")
        dest = os.path.join(work, "dest")
        os.makedirs(dest)
        with open(os.path.join(dest, "stale.tmp"), "wb") as f:
            f.write(b"stale")
        shutil.copy(harness.RECORDER, os.path.join(dest, "prepare.exe"))
        link = os.path.join(harness.user_folder("desktop"), "Every.lnk")
        if os.path.exists(link):
            os.remove(link)
        records = harness.Records(work)
        script = (
            "; every command once\r\n"
            "Title=Every command\r\n"
            "Text=<b>Welcome</b> to the test.\r\n"
            "Text\r\n{\r\nSecond   part.\r\n}\r\n"
            f"Path={harness.windows_path(dest)}\r\n"
            "Path=C:\\ignored\r\n"
            "SavePath\r\n"
            "Silent=0\r\n"
            "Overwrite=1\r\n"
            "Update=x\r\n"
            "Delete=*.tmp\r\n"
            "License=Every license\r\n{\r\nAccept it.\r\n}\r\n"
            "Presetup=<HIDE>prepare.exe\r\n"
            "Setup=<MAX>run.exe /first exit=3\r\n"
            "Shortcut=D,run.exe,,Runs it,Every\r\n"
            "SetupCode=-5\r\n"
            "TextDone=All done\r\n{\r\nThe files are in place.\r\n}\r\n"
        ).encode()
        recorder = harness.recorder_bytes()
        exe = harness.make_installer(os.path.join(work, "setup.exe"),
                                     make_archive("zipfile", {"run.exe": recorder, "data.txt": b"D"}, script, True))
        with harness.Driver() as d:
            d.start(exe)
            d.find("Every license")
            self.assertEqual(d.text(IDC_LICENSE_TEXT).strip(), "Accept it.")
            d.click(IDOK)
            d.find("Every command")
            self.assertEqual(d.text(IDOK), "Install")  # Setup and Presetup name the button
            self.assertEqual(d.text(IDC_PROGRESSTITLE), "Installation progress")
            self.assertIn("Welcome to the test.", d.text(IDC_INFOTEXT))
            self.assertIn("Second part.", d.text(IDC_INFOTEXT))
            self.assertEqual(d.text(IDC_DESTEDIT), harness.windows_path(dest))  # the first Path wins
            d.click(IDOK)
            d.find("All done")
            self.assertEqual(d.text(BOX_TEXT).strip(), "The files are in place.")
            d.click(IDOK)
            # The setup program was waited for (SetupCode): its 3, the offset being negative.
            self.assertEqual(d.wait(), 3)
            shortcut = harness.read_link(d, link)
        presetup, setup = records.all("start")
        self.assertEqual(presetup["show"], harness.SW_HIDE)
        self.assertEqual(presetup["files"], ["prepare.exe", "stale.tmp"])  # before Delete and extraction
        self.assertEqual(setup["arguments"], ["/first", "exit=3"])
        self.assertEqual(setup["show"], harness.SW_MAXIMIZE)
        self.assertEqual(setup["files"], ["data.txt", "prepare.exe", "run.exe"])
        self.assertEqual(len(records.all("end")), 2)
        self.assertEqual((shortcut["target"], shortcut["description"], shortcut["working_folder"]),
                         (harness.windows_path(os.path.join(dest, "run.exe")), "Runs it", harness.windows_path(dest)))
        os.remove(link)
        self.assertEqual(tree_of(dest), {"run.exe": recorder, "data.txt": b"D", "prepare.exe": recorder})


if __name__ == "__main__":
    unittest.main()
