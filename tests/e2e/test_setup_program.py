"""Setup and Presetup under Wine, with qrx-recorder as the program: its
arguments, folder, environment and show command; when the module waits and
hides its dialog; the exit code with SetupCode, read in full 32 bits."""
import os
import shutil
import time
import unittest

import harness
from harness import IDCANCEL, IDC_DESTEDIT, IDC_DESTEDITTITLE, IDC_OWRYES, IDOK, MAIN, THIS_WINDOW, wait_until

DATA = {"data.txt": b"data", "docs/readme.txt": b"readme"}
REPLACE = "Confirm file replace"


def setup_installer(name, script, programs=("setup.exe",), extra=None):
    """An installer whose archive holds the recorder under each name in `programs`, DATA and `extra`."""
    work = harness.scratch_dir(name)
    files = dict(DATA)
    files.update({program: harness.recorder_bytes() for program in programs})
    files.update(extra or {})
    exe = harness.make_installer(os.path.join(work, "installer.exe"),
                                 harness.zip_bytes(files, script.encode("utf-8")))
    return work, exe, harness.Records(work)


class SetupRunTest(unittest.TestCase):
    def test_setup_runs_after_extraction_with_its_arguments_folder_and_environment(self):
        work, exe, records = setup_installer("setup-run", 'Setup=setup.exe /first "two words"\r\n')
        dest = os.path.join(work, "dest")
        args = ["-s1", "-d" + harness.windows_path(dest), "extra", "x  y"]
        self.assertEqual(harness.run_module(exe, *args), 0)
        start, = records.wait_for(1, "start")
        self.assertEqual(start["arguments"], ["/first", "two words"])
        self.assertEqual(start["program"].lower(), harness.windows_path(os.path.join(dest, "setup.exe")).lower())
        self.assertEqual(start["cwd"], harness.windows_path(dest))
        self.assertEqual(start["show"], harness.SW_SHOWNORMAL)
        self.assertIn("data.txt", start["files"])  # extracted before it started
        self.assertEqual(start["sfxname"], harness.windows_path(exe))
        self.assertRegex(start["sfxstime"], r"^\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d-\d{3}$")
        command_line = " ".join([harness.windows_path(exe), *args[:-1], '"x  y"'])
        self.assertEqual(start["sfxcmd"], command_line)
        self.assertEqual(start["sfxpar"], command_line[len(harness.windows_path(exe)) + 1:])

    def test_quoted_names_slash_and_script_order(self):
        script = ('"run me.exe" /q x exit=1\r\n'.join(["Setup=", ""]) +
                  "Setup=setup.exe/silent exit=4\r\n"
                  'Setup="unclosed me.exe\r\n'
                  "SetupCode\r\n")
        work, exe, records = setup_installer("setup-quotes", script,
                                             programs=("run me.exe", "setup.exe", "unclosed me.exe"))
        dest = os.path.join(work, "dest")
        # Each program is waited for (SetupCode), so they start in script order.
        self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(dest)), 1004)
        starts = records.all("start")
        self.assertEqual([os.path.basename(s["program"].replace("\\", "/")) for s in starts],
                         ["run me.exe", "setup.exe", "unclosed me.exe"])
        self.assertEqual([s["arguments"] for s in starts], [["/q", "x", "exit=1"], ["/silent", "exit=4"], []])

    def test_command_line_parameters_reach_setup_but_never_presetup(self):
        script = ("Presetup=missing-before.exe\r\n"  # cannot start: nothing is shown, the run goes on
                  "Presetup=<HIDE>prepare.exe\r\n"
                  "Setup=<MAX>setup.exe\r\n"
                  "Setup=<MIN>setup.exe own\r\n")
        work, exe, records = setup_installer("setup-sp", script)
        dest = os.path.join(work, "dest")
        os.makedirs(dest)
        shutil.copy(harness.RECORDER, os.path.join(dest, "prepare.exe"))
        self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(dest), "-sp/quiet"), 0)
        starts = records.wait_for(3, "start")
        by_name = {}
        for s in starts:
            by_name.setdefault(os.path.basename(s["program"].replace("\\", "/")), []).append(s)
        prepare, = by_name["prepare.exe"]
        self.assertEqual(prepare["arguments"], [])
        self.assertEqual(prepare["show"], harness.SW_HIDE)
        self.assertNotIn("data.txt", prepare["files"])  # Presetup runs before extraction
        shows = sorted((s["show"], s["arguments"]) for s in by_name["setup.exe"])
        self.assertEqual(shows, [(harness.SW_MAXIMIZE, ["/quiet"]), (harness.SW_MINIMIZE, ["own"])])


class SetupWaitTest(unittest.TestCase):
    def test_presetup_hides_the_dialog_and_shows_it_again_setup_keeps_it_hidden(self):
        # Presetup: the dialog is shown again once it has ended. That is checked
        # while the question about an existing file waits, since after Presetup
        # the rest of the run is too short to be caught between two looks.
        script = "Presetup=prepare.exe sleep=3000\r\n"
        work, exe, records = setup_installer("setup-hide", script)
        dest = os.path.join(work, "dest")
        os.makedirs(dest)
        shutil.copy(harness.RECORDER, os.path.join(dest, "prepare.exe"))
        with open(os.path.join(dest, "data.txt"), "wb") as f:
            f.write(b"old")
        with harness.Driver() as d:
            d.start(exe, "-d" + harness.windows_path(dest))
            d.find(MAIN)
            d.click(IDOK)
            records.wait_for(1, "start")
            self.assertTrue(wait_until(lambda: d.ask("visible", THIS_WINDOW) == "0"), "hidden during Presetup")
            self.assertEqual(records.all("end"), [])
            d.find(REPLACE)
            self.assertEqual(len(records.all("end")), 1)
            self.assertIn("#32770:" + MAIN, d.ask("windows").split("\t"), "shown again after Presetup")
            d.click(IDC_OWRYES)
            self.assertEqual(d.wait(), 0)
        # Setup with SetupCode: hidden while it runs; the module ends only after it.
        script = "Setup=setup.exe sleep=3000 exit=7\r\nSetupCode\r\n"
        work, exe, records = setup_installer("setup-hide-setup", script)
        dest = os.path.join(work, "dest")
        with harness.Driver() as d:
            d.start(exe, "-d" + harness.windows_path(dest))
            d.find(MAIN)
            d.click(IDOK)
            records.wait_for(1, "start")
            self.assertTrue(wait_until(lambda: d.ask("visible", THIS_WINDOW) == "0"), "hidden during Setup")
            self.assertEqual(d.wait(), 1007)
        self.assertEqual(len(records.all("end")), 1)

    def test_without_tempmode_presetup_or_setupcode_nothing_waits_or_hides(self):
        script = "Setup=setup.exe sleep=4000\r\nTextDone=Done\r\n{\r\nFinished.\r\n}\r\n"
        work, exe, records = setup_installer("setup-nowait", script)
        dest = os.path.join(work, "dest")
        with harness.Driver() as d:
            d.start(exe, "-s2", "-d" + harness.windows_path(dest))
            d.find(MAIN)
            records.wait_for(1, "start")
            d.find("Done")  # the closing box comes while the program still runs
            self.assertEqual(records.all("end"), [])
            d.ask("find", "#32770", MAIN, 2000)
            self.assertEqual(d.ask("visible", THIS_WINDOW), "1")
            d.find("Done")
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(records.all("end"), [])  # the module did not wait for it
        records.wait_for(1, "end")

    def test_tempmode_waits_for_the_program_before_removing_the_folder(self):
        work, exe, records = setup_installer("setup-temp", "TempMode\r\nSetup=setup.exe sleep=1500\r\n")
        self.assertEqual(harness.run_module(exe), 0)
        end, = records.all("end")  # written before the module ended
        start, = records.all("start")
        self.assertRegex(start["cwd"], r"\\QrxSFX\d+$")
        self.assertIn("data.txt", end["files"])  # the folder was still there when it ended
        self.assertFalse(os.path.exists(harness.unix_path(start["cwd"])))

    def test_tempmode_with_a_document_waits_seven_seconds_before_removing_the_folder(self):
        script = "TempMode\r\nSetup=run.cmd\r\n"
        batch = b'@"%~dp0setup.exe" sleep=100\r\n'
        work, exe, records = setup_installer("setup-temp-doc", script, extra={"run.cmd": batch})
        with harness.Driver() as d:
            d.start(exe)
            end, = records.wait_for(1, "end")
            folder = harness.unix_path(records.all("start")[0]["cwd"])
            ended = time.monotonic()
            # The folder outlives the program by the clean-up delay.
            self.assertFalse(wait_until(lambda: not os.path.exists(folder), seconds=5))
            self.assertEqual(d.wait(), 0)
            self.assertGreaterEqual(time.monotonic() - ended, 6.5)
        self.assertFalse(os.path.exists(folder))


class SetupSkippedTest(unittest.TestCase):
    """Setup follows only a clean extraction; the shortcuts come right after any extraction."""

    def test_an_error_line_skips_setup_but_not_the_shortcut(self):
        data = bytearray(harness.make_archive("zipfile", {"app.exe": harness.recorder_bytes(),
                                                          "bad.txt": b"0123456789" * 50}, stored=True))
        data[data.find(b"0123456789") + 100] ^= 0xFF  # the stored data no longer matches its CRC
        script = b"SetupCode\r\nShortcut=D,app.exe,,,Skipped setup\r\nSetup=app.exe exit=4\r\n"
        work, exe = harness.installer("setup-after-error", harness.set_zip_comment(bytes(data), script))
        records = harness.Records(work)
        link = os.path.join(harness.user_folder("desktop"), "Skipped setup.lnk")
        if os.path.exists(link):
            os.remove(link)
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(os.path.join(work, "dest")))
            d.find("Error")
            d.click(IDOK)
            d.find(MAIN)
            d.click(IDOK)  # Close
            # No setup exit code was collected: the checksum error's own code.
            self.assertEqual(d.wait(), 3)
        self.assertEqual(records.all(), [])
        self.assertTrue(os.path.isfile(link))
        os.remove(link)

    def test_a_cancelled_run_skips_setup(self):
        files = {"setup.exe": harness.recorder_bytes(), **harness.MANY_FILES}  # the program comes out first
        work, exe = harness.installer("setup-after-cancel",
                                      harness.make_archive("zipfile", files, b"Setup=setup.exe\r\n", stored=True))
        records = harness.Records(work)
        with harness.Driver() as d:
            d.start(exe)
            d.find(MAIN)
            d.ask("settext", IDC_DESTEDIT, harness.windows_path(os.path.join(work, "dest")))
            d.click(IDOK)
            self.assertTrue(wait_until(lambda: d.text(IDC_DESTEDITTITLE).startswith("Extracting many")))
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)
        time.sleep(2)  # a program started at the end would have written its record by now
        self.assertEqual(records.all(), [])


class SetupCodeTest(unittest.TestCase):
    def test_exit_code_follows_the_setup_program(self):
        cases = [
            ("SetupCode\r\nSetup=setup.exe exit=3\r\n", 1003),
            ("SetupCode\r\nSetup=setup.exe exit=5\r\nSetup=setup.exe exit=2\r\n", 1005),
            ("SetupCode=0\r\nSetup=setup.exe exit=3\r\n", 3),
            ("SetupCode=-5\r\n", 5),
            ("SetupCode=-5\r\nSetup=setup.exe exit=3\r\n", 3),
            ("SetupCode=0\r\nSetup=setup.exe exit=4000000000\r\n", 4000000000),
            ("Setup=setup.exe exit=3\r\n", 0),
        ]
        for script, expected in cases:
            with self.subTest(script=script):
                work, exe, records = setup_installer("setup-code", script)
                dest = os.path.join(work, "dest")
                self.assertEqual(harness.run_module(exe, "-s1", "-d" + harness.windows_path(dest)), expected)


if __name__ == "__main__":
    unittest.main()
