"""Deployment under Wine: the exit-code table of the manual, one run per
outcome; what a cancelled or failed run takes back; -s2 -sq; the automatic log;
a file in use; /D= and /LOG=; -sm; the switch list of /?.

The table test reads docs/running-an-installer.md: every code it lists is
produced by a row below, or named with the test elsewhere that produces it, or
is one the installer cannot be made to return on purpose."""
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

import harness
from harness import IDCANCEL, IDOK, MAIN, MANY_FILES, tree_of

sys.path.insert(0, os.path.join(harness.SOURCE, "tests", "unit", "engine", "crypto"))
from make_fixtures import made_refusing  # noqa: E402

MANUAL = os.path.join(harness.SOURCE, "docs", "running-an-installer.md")
STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  (.*)$")


def manual_rows():
    """The manual's exit-code table: one tuple of codes per row ("5, 6, 9, 12")."""
    with open(MANUAL, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("## Exit codes"):]
    table = table[table.index("| Code |"):]
    table = table[:table.index("\n\n")]
    return [tuple(int(c) for c in re.findall(r"\d+", row.split("|")[1])) for row in table.splitlines()[2:]]


def log_texts(path):
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8").split("\r\n")
    assert lines[-1] == ""
    texts = []
    for line in lines[:-1]:
        m = STAMP.match(line)
        assert m, line
        texts.append(m.group(1))
    return texts


def flip_byte(archive, data):
    at = archive.index(data)
    return archive[:at] + bytes([archive[at] ^ 1]) + archive[at + 1:]


class Deployment(unittest.TestCase):
    def setUp(self):
        self.work = harness.scratch_dir("deploy-" + self._testMethodName)
        self.dest = os.path.join(self.work, "dest")
        self.temp = os.path.join(self.work, "temp")
        os.makedirs(self.temp)

    def exe(self, archive, name="setup.exe"):
        return harness.make_installer(os.path.join(self.work, name), archive)

    def quiet(self, archive, *switches):
        return harness.run_module(self.exe(archive), "-sq", "-d" + harness.windows_path(self.dest), *switches,
                                  temp=self.temp)

    def encrypted(self, files, folders=()):
        tree = os.path.join(self.work, "tree")
        harness.write_tree(tree, files)
        for folder in folders:
            os.makedirs(os.path.join(tree, folder), exist_ok=True)
        zipped = os.path.join(self.work, "enc.zip")
        made_refusing(zipped, lambda: subprocess.run(["7z", "a", "-tzip", "-psecret", "-mem=AES256", "-bd", zipped, "."],
                                                     cwd=tree, check=True, stdout=subprocess.DEVNULL), b"secret")
        with open(zipped, "rb") as f:
            return f.read()

    # ---- one run per outcome of the manual's table -------------------------

    def outcome_0(self):
        return self.quiet(harness.zip_bytes({"a.txt": b"A"}))

    def outcome_1(self):
        harness.write_tree(self.work, {"dest": b"a file where the folder should be"})
        return self.quiet(harness.zip_bytes({"a.txt": b"A"}))

    def outcome_2(self):
        # A member of a method the module does not know (bzip2), beside one it does.
        zipped = os.path.join(self.work, "bz.zip")
        with zipfile.ZipFile(zipped, "w") as z:
            z.writestr("plain.txt", b"plain", compress_type=zipfile.ZIP_STORED)
            z.writestr("packed.txt", b"packed" * 100, compress_type=zipfile.ZIP_BZIP2)
        with open(zipped, "rb") as f:
            return self.quiet(f.read())

    def outcome_3(self):
        archive = harness.zip_bytes({"good.txt": b"good", "bad.txt": b"damaged data"}, compression=zipfile.ZIP_STORED)
        return self.quiet(flip_byte(archive, b"damaged data"))

    def outcome_9(self):
        os.makedirs(os.path.join(self.dest, "a.txt"))  # a folder where the file goes
        return self.quiet(harness.zip_bytes({"a.txt": b"A", "b.txt": b"B"}))

    def outcome_10(self):
        return self.quiet(self.encrypted({"one.txt": b"secret one"}))

    def outcome_255(self):
        with harness.Driver() as d:
            d.start(self.exe(harness.zip_bytes({"a.txt": b"A"})), "-d" + harness.windows_path(self.dest))
            d.find(MAIN)
            d.click(IDCANCEL)
            return d.wait()

    # Produced elsewhere: 740 needs a folder only an administrator may write.
    ELSEWHERE = {740: "test_elevation: test_unattended_run_never_asks_for_elevation_and_ends_with_740"}
    # 5, 6 and 12 share the row of 9; 7 and 8 (bad internal parameters, memory)
    # and 11 (never returned) cannot be produced on purpose.
    NOT_PRODUCED = {7, 8, 11}

    def test_every_row_of_the_manuals_exit_code_table(self):
        rows = manual_rows()
        self.assertIn((255,), rows)
        for row in rows:
            if set(row) <= self.NOT_PRODUCED or set(row) & set(self.ELSEWHERE):
                continue
            produced = next((c for c in row if hasattr(self, f"outcome_{c}")), None)
            self.assertIsNotNone(produced, f"no run produces the row {row}")
            with self.subTest(row=row):
                shutil.rmtree(self.dest, ignore_errors=True)
                if os.path.isfile(self.dest):
                    os.remove(self.dest)
                self.assertEqual(getattr(self, f"outcome_{produced}")(), produced)

    def test_installer_family_codes_with_sm(self):
        cases = [("installed", harness.zip_bytes({"a.txt": b"A"}), 0),
                 ("damaged", flip_byte(harness.zip_bytes({"b.txt": b"damaged data"}, compression=zipfile.ZIP_STORED),
                                       b"damaged data"), 1603)]
        for what, archive, code in cases:
            with self.subTest(what):
                self.assertEqual(self.quiet(archive, "-sm"), code)
        with harness.Driver() as d:
            d.start(self.exe(harness.zip_bytes({"a.txt": b"A"})), "-sm", "-d" + harness.windows_path(self.dest))
            d.find(MAIN)
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 1602)

    def test_a_file_left_for_the_restart_gives_3010_with_sm(self):
        # A running program cannot be deleted, only renamed: Delete leaves it for the restart.
        os.makedirs(self.dest)
        busy = os.path.join(self.dest, "busy.exe")
        shutil.copy(harness.RECORDER, busy)
        program = subprocess.Popen([harness.WINE, busy, "sleep=20000"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(program.wait)
        self.addCleanup(program.kill)
        harness.wait_until(lambda: os.path.exists(busy + ".record"))
        log = os.path.join(self.work, "run.log")
        archive = harness.zip_bytes({"a.txt": b"A"}, b"Delete=busy.exe\r\n")
        self.assertEqual(self.quiet(archive, "-sm", "-sl" + harness.windows_path(log)), 3010)
        texts = log_texts(log)
        self.assertIn("left for removal at the next restart: " + harness.windows_path(busy + ".0.tmp"), texts)
        self.assertEqual(texts[-1], "exit code 3010: installed; a restart is needed to finish")

    # ---- taking back a failed run ------------------------------------------

    def test_cancel_during_extraction_takes_back_what_the_run_created(self):
        harness.write_tree(self.dest, {"keep.txt": b"was here", "many/file0000.txt": b"old"})
        with harness.Driver() as d:
            d.start(self.exe(harness.zip_bytes(MANY_FILES, b"Overwrite=1\r\n", zipfile.ZIP_STORED)), "-s2",
                    "-d" + harness.windows_path(self.dest))
            d.find(MAIN)
            harness.wait_until(lambda: len(os.listdir(os.path.join(self.dest, "many"))) > 50)
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 255)
        # What was there stays; file0000.txt was replaced, and keeps the new content.
        self.assertEqual(tree_of(self.dest), {"keep.txt": b"was here", "many/file0000.txt": MANY_FILES["many/file0000.txt"]})

    def test_cancel_after_an_error_keeps_its_code_and_takes_back_the_run(self):
        # A checksum error (3), then Cancel in the question about an existing
        # file: the code stays the error's, and the run is a cancelled one.
        archive = flip_byte(harness.zip_bytes({"bad.txt": b"damaged data", "new/one.txt": b"one", "a.txt": b"new a",
                                               "z.txt": b"never"}, compression=zipfile.ZIP_STORED), b"damaged data")
        harness.write_tree(self.dest, {"a.txt": b"old a", "keep/x.txt": b"x"})
        with harness.Driver() as d:
            d.start(self.exe(archive), "-s2", "-d" + harness.windows_path(self.dest))
            d.find("Confirm file replace")
            d.click(harness.IDC_OWRCANCEL)
            d.ask("gone", 10000)
            d.find("Error")  # the error summary over the finished window
            d.click(IDOK)
            d.find(MAIN)
            d.click(IDOK)
            self.assertEqual(d.wait(), 3)
        self.assertEqual(tree_of(self.dest), {"a.txt": b"old a", "keep/x.txt": b"x"})

    def test_wrong_password_takes_back_the_folders_and_says_so(self):
        archive = self.encrypted({"docs/sub/one.txt": b"secret one", "bin/two.txt": b"secret two"},
                                 folders=("docs", "docs/sub", "bin", "empty"))
        log = os.path.join(self.work, "run.log")
        self.assertEqual(self.quiet(archive, "-pwrong", "-sl" + harness.windows_path(log)), 10)
        self.assertFalse(os.path.exists(self.dest))  # the destination too: the run made it
        texts = log_texts(log)
        self.assertTrue(any(t.startswith("removed what this run had created: 0 files, ") for t in texts), texts)
        self.assertEqual(texts[-1], "exit code 10: no file was installed")

    # ---- never waiting -----------------------------------------------------

    def test_silent_with_progress_shows_the_window_and_ends_by_itself(self):
        script = (b"Title=Progress\r\nLicense=License\r\n{\r\nAccept me.\r\n}\r\nSilent=0\r\n"
                  b"TextDone=Done\r\n{\r\nThe closing message.\r\n}\r\n")
        exe = self.exe(harness.zip_bytes(MANY_FILES, script, zipfile.ZIP_STORED))
        with harness.Driver() as d:
            d.start(exe, "-s2", "-sq", "-d" + harness.windows_path(self.dest))
            d.find("Progress")
            self.assertEqual(d.ask("visible", harness.IDC_PROGRESS), "1")
            self.assertEqual(d.wait(60000), 0)  # no license, no closing box, no click
        self.assertEqual(len(os.listdir(os.path.join(self.dest, "many"))), len(MANY_FILES))

    def test_a_failed_quiet_run_without_sl_logs_to_temp(self):
        archive = flip_byte(harness.zip_bytes({"bad.txt": b"damaged data"}, compression=zipfile.ZIP_STORED),
                            b"damaged data")
        self.assertEqual(self.quiet(archive, "-psecret"), 3)
        texts = log_texts(os.path.join(self.temp, "setup.log"))
        self.assertRegex(texts[0], r"^Quorix SFX \d+\.\d+\.\d+$")
        self.assertTrue(texts[1].startswith("command line: ") and texts[1].endswith(" -p***"), texts[1])
        self.assertEqual(texts[2], "elevated: no")
        self.assertIn("Checksum error in bad.txt", texts)
        self.assertNotIn("Look at the information window for more details", texts)
        self.assertEqual(texts[-1], "exit code 3: damaged data: a checksum mismatch or a corrupt archive")
        os.remove(os.path.join(self.temp, "setup.log"))
        self.assertEqual(self.quiet(harness.zip_bytes({"a.txt": b"A"})), 0)
        self.assertEqual(os.listdir(self.temp), [])  # a run that succeeded leaves no log

    def test_a_file_in_use_is_named_in_the_log(self):
        harness.write_tree(self.dest, {"app.dll": b"old"})
        log = os.path.join(self.work, "run.log")
        exe = self.exe(harness.zip_bytes({"app.dll": b"new", "readme.txt": b"R"}))
        for switches, code in [((), 9), (("-sm",), 1603)]:
            with self.subTest(switches=switches), harness.Driver() as d:
                d.ask("hold", harness.windows_path(os.path.join(self.dest, "app.dll")))
                d.start(exe, "-sq", "-d" + harness.windows_path(self.dest), "-sl" + harness.windows_path(log),
                        *switches)
                self.assertEqual(d.wait(), code)
                d.ask("release")
            texts = log_texts(log)
            self.assertTrue(any(t.startswith("in use by another program: ") and t.split(": ", 1)[1].startswith(
                harness.windows_path(os.path.join(self.dest, "app.dll"))) for t in texts), texts)
            with open(os.path.join(self.dest, "app.dll"), "rb") as f:
                self.assertEqual(f.read(), b"old")

    def test_the_log_names_the_setup_program_with_its_exit_code(self):
        archive = harness.zip_bytes({"setup.exe": harness.recorder_bytes()},
                                    b"Setup=setup.exe exit=7\r\nSetupCode=0\r\n")
        log = os.path.join(self.work, "run.log")
        self.assertEqual(self.quiet(archive, "-sl" + harness.windows_path(log)), 7)
        texts = log_texts(log)
        setup = harness.windows_path(os.path.join(self.dest, "setup.exe"))
        self.assertIn(f"Setup program: {setup} exit=7: exit code 7", texts)
        # The code is the setup program's, not the installer's own 7.
        self.assertEqual(texts[-1], "exit code 7: the setup program's (SetupCode)")
        self.assertTrue(os.path.exists(os.path.join(self.dest, "setup.exe")))  # a setup program's files stay

    # ---- the forms other installers use ------------------------------------

    def test_d_equals_and_log_equals(self):
        log = os.path.join(self.work, "other.log")
        exe = self.exe(harness.zip_bytes({"a.txt": b"A"}))
        code = harness.run_module(exe, "-sq", "/D=" + harness.windows_path(self.dest), "/LOG=" + harness.windows_path(log))
        self.assertEqual(code, 0)
        self.assertEqual(tree_of(self.dest), {"a.txt": b"A"})
        self.assertEqual(log_texts(log)[-1], "exit code 0: installed without error")

    def test_d_equals_last_and_unquoted_takes_the_rest_of_the_line(self):
        # As deployment tools pass it for other installers: /D=<INSTALLPATH> last, no quotes.
        dest = os.path.join(self.work, "My  App")
        exe = self.exe(harness.zip_bytes({"a.txt": b"A"}))
        with harness.Driver() as d:
            d.ask("start", harness.windows_path(exe) + " -sq /D=" + harness.windows_path(dest) + " ")
            self.assertEqual(d.wait(60000), 0)
        self.assertEqual(tree_of(dest), {"a.txt": b"A"})

    def test_question_mark_lists_the_switches_and_installs_nothing(self):
        exe = self.exe(harness.zip_bytes({"a.txt": b"A"}))
        with harness.Driver() as d:
            d.start(exe, "/?", "-d" + harness.windows_path(self.dest))
            d.find("*")
            text = d.text(harness.BOX_TEXT)
            for switch in ("-sq", "-s2 -sq", "/D=", "/LOG=", "-sm", "740", "255"):
                self.assertIn(switch, text)
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(harness.run_module(exe, "-sq", "-h", "-d" + harness.windows_path(self.dest)), 0)
        self.assertFalse(os.path.exists(self.dest))


if __name__ == "__main__":
    unittest.main()
