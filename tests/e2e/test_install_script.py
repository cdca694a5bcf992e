"""Scripts in the archive comment: TempMode with and without its question and
the folder removed afterwards, Delete before extraction, SavePath remembered
across two runs, and one script that uses every command."""
import os
import shutil
import subprocess
import unittest

import harness
from harness import (
    BOX_TEXT, IDCANCEL, IDC_BROWSE, IDC_DESTEDIT, IDC_INFOTEXT, IDC_LICENSE_TEXT, IDC_PROGRESSTITLE, IDNO,
    IDOK, IDYES, MAIN, MANY_FILES, installer, make_archive, tree_of, wait_until)


def private_temp(name):
    """A temporary folder of the test's own (see Driver.use_temp): the QrxSFX folders in it are
    the test's installers', and none of the tests running beside it."""
    return harness.scratch_dir(name + "-temp")


class TempModeTest(unittest.TestCase):
    def test_files_go_to_a_fresh_folder_that_is_removed_at_the_end(self):
        work, exe = installer("script-temp", make_archive("zipfile", MANY_FILES, b"TempMode\r\n", stored=True))
        temp = private_temp("script-temp")
        with harness.Driver() as d:
            d.use_temp(temp)
            d.start(exe)  # TempMode installs at once, without the question
            d.find(MAIN)
            self.assertEqual(d.ask("enabled", IDC_DESTEDIT), "0")
            self.assertEqual(d.ask("enabled", IDC_BROWSE), "0")
            self.assertEqual(d.text(IDC_DESTEDIT), harness.windows_path(os.path.join(temp, "QrxSFX0")))
            self.assertTrue(wait_until(lambda: os.listdir(temp)))
            self.assertEqual(os.listdir(temp), ["QrxSFX0"])
            self.assertEqual(d.wait(), 0)
        self.assertEqual(os.listdir(temp), [])

    def test_question_answered_yes_installs_and_no_cancels(self):
        script = b"TempMode=Install the demo?\\nIt is small.,Demo question\r\n"
        for answer, code in ((IDYES, 0), (IDNO, 255)):
            with self.subTest(answer=answer):
                work, exe = installer("script-temp-ask", make_archive("zipfile", {"a.txt": b"A"}, script, True))
                temp = private_temp("script-temp-ask")
                with harness.Driver() as d:
                    d.use_temp(temp)
                    d.start(exe)
                    d.find("Demo question")
                    self.assertEqual(d.text(BOX_TEXT).replace("\r", ""), "Install the demo?\nIt is small.")
                    d.click(answer)
                    self.assertEqual(d.wait(), code)
                self.assertEqual(os.listdir(temp), [])

    def test_silent_switch_suppresses_the_question(self):
        script = b"TempMode=Install?,Question\r\n"
        work, exe = installer("script-temp-s1", make_archive("zipfile", {"a.txt": b"A"}, script, True))
        temp = private_temp("script-temp-s1")
        self.assertEqual(harness.run_module(exe, "-s1", temp=temp), 0)
        self.assertEqual(os.listdir(temp), [])


class TempFolderRaceTest(unittest.TestCase):
    """Installers that chose the same temporary folder name at dialog start (Silent=0 holds each
    at its dialog) each install into a folder of their own and remove only that one: with the
    ordinary folder and with the one for the current user only."""

    KINDS = (("plain", "TempMode"), ("user-only", "TempMode=@set:user"))

    def held_installer(self, name, temp, line, sleep):
        """A TempMode installer whose recording setup program runs `sleep` ms, started and waiting at
        its dialog: (driver, records, files)."""
        files = {name + ".txt": name.encode(), "setup.exe": harness.recorder_bytes()}
        script = f"{line}\r\nSilent=0\r\nSetup=setup.exe sleep={sleep}\r\n".encode()
        work, exe = installer("script-race-" + name, make_archive("zipfile", files, script, True))
        records = harness.Records(work)
        d = harness.Driver()
        self.addCleanup(d.close)
        d.use_temp(temp)
        d.start(exe)
        d.find(MAIN)
        return d, records, files

    def test_two_installers_that_chose_the_same_folder_install_side_by_side(self):
        for kind, line in self.KINDS:
            with self.subTest(kind):
                temp = private_temp("script-race-" + kind)
                # The first one's program outlasts the second's installation, clean-up included.
                long_run = self.held_installer(kind + "-long", temp, line, 4000)
                short_run = self.held_installer(kind + "-short", temp, line, 500)
                chosen = harness.windows_path(os.path.join(temp, "QrxSFX0"))
                self.assertEqual([d.text(IDC_DESTEDIT) for d, _, _ in (long_run, short_run)], [chosen, chosen])
                for d, _, _ in (long_run, short_run):
                    d.click(IDOK)
                starts = [records.wait_for(1, "start")[0] for _, records, _ in (long_run, short_run)]
                self.assertEqual(sorted(s["cwd"] for s in starts),
                                 [chosen, harness.windows_path(os.path.join(temp, "QrxSFX1"))])
                self.assertEqual(short_run[0].wait(), 0)
                self.assertEqual(long_run[0].wait(), 0)
                for (_, records, files), start in zip((long_run, short_run), starts):
                    # Each program saw its own files, and they were still there when it ended.
                    end, = records.all("end")
                    self.assertEqual(start["files"], sorted(files))
                    self.assertEqual(end["files"], sorted(files))
                self.assertEqual(os.listdir(temp), [])

    def test_folder_made_under_the_chosen_name_meanwhile_is_left_alone(self):
        for kind, line in self.KINDS:
            with self.subTest(kind):
                temp = private_temp("script-planted-" + kind)
                d, records, files = self.held_installer("planted-" + kind, temp, line, 0)
                planted = harness.unix_path(d.text(IDC_DESTEDIT))
                self.assertEqual(planted, os.path.join(temp, "QrxSFX0"))
                os.makedirs(planted)  # as another installer would, between dialog start and Install
                with open(os.path.join(planted, "theirs.txt"), "wb") as f:
                    f.write(b"not ours")
                d.click(IDOK)
                start, = records.wait_for(1, "start")
                self.assertEqual(start["cwd"], harness.windows_path(os.path.join(temp, "QrxSFX1")))
                self.assertEqual(start["files"], sorted(files))
                self.assertEqual(d.wait(), 0)
                self.assertEqual(tree_of(temp), {"QrxSFX0/theirs.txt": b"not ours"})

    def test_elevated_instance_given_the_folder_its_installing_process_made(self):
        # As the installing process left it: the folder made, the elevated instance told it with -d.
        temp = private_temp("script-race-elevated")
        parent = os.path.join(temp, "QrxSFX0")
        os.makedirs(parent)
        with open(os.path.join(parent, "parent.txt"), "wb") as f:
            f.write(b"the installing process's")
        files = {"a.txt": b"A", "setup.exe": harness.recorder_bytes()}
        work, exe = installer("script-race-elevated",
                              make_archive("zipfile", files, b"TempMode\r\nSetup=setup.exe\r\n", True))
        records = harness.Records(work)
        with harness.Driver() as d:
            d.use_temp(temp)
            # No process of that id serves a pipe: the elevated instance goes on with its command line.
            d.start(exe, "-el4000000000", "-s2", "-d" + harness.windows_path(parent))
            self.assertEqual(d.wait(), 0)
        start, = records.all("start")
        self.assertRegex(start["cwd"], r"\\QrxSFX\d+$")
        self.assertEqual(start["files"], sorted(files))
        # The installing process's folder is its own to remove.
        self.assertEqual(tree_of(temp), {"QrxSFX0/parent.txt": b"the installing process's"})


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
