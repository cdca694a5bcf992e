"""The unattended mode (-sq) and the run log (-sl): runs with errors, with
existing files, with an encrypted archive and with a destination that cannot
be used end by themselves, with no window, the right exit code and every
line of the message area in the log."""
import os
import re
import subprocess
import sys
import unittest
import zipfile

import harness

sys.path.insert(0, os.path.join(harness.SOURCE, "tests", "unit", "engine", "crypto"))
from make_fixtures import made_refusing  # noqa: E402  (the refused wrong passwords include "wrong")

STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  (.*)$")
DONE_SCRIPT = b"Title=Unattended\r\nTextDone=Installed\r\n{\r\nThe closing message.\r\n}\r\n"


def log_lines(path):
    """The texts of the log's lines after its head; every line must carry its time stamp."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    lines = text.split("\r\n")
    assert lines[-1] == "", "the log ends with a line end"
    texts = []
    for line in lines[:-1]:
        m = STAMP.match(line)
        assert m, f"line without a time stamp: {line!r}"
        texts.append(m.group(1))
    # The head: product and version, the command line, whether elevated.
    assert re.fullmatch(r"Quorix SFX \d+\.\d+\.\d+", texts[0]), texts
    assert texts[1].startswith("command line: "), texts
    assert texts[2] in ("elevated: no", "elevated: yes"), texts
    return [t for t in texts[3:] if not t.startswith("destination: ")]


def exit_line(code):
    """The log's last line for `code`: the number, and its meaning when it has one."""
    return re.compile(rf"^exit code {code}(: .+)?$")


def corrupt_member(archive, data):
    """Flips a byte of a stored member's data, so that its CRC fails."""
    at = archive.index(data)
    return archive[:at] + bytes([archive[at] ^ 0x01]) + archive[at + 1:]


class Unattended(unittest.TestCase):
    def setUp(self):
        self.work = harness.scratch_dir("unattended-" + self._testMethodName)
        self.dest = os.path.join(self.work, "dest")
        self.log = os.path.join(self.work, "run.log")

    def run_unattended(self, archive, *switches):
        exe = harness.make_installer(os.path.join(self.work, "setup.exe"), archive)
        return harness.run_module(exe, "-sq", "-d" + harness.windows_path(self.dest),
                                  "-sl" + harness.windows_path(self.log), *switches, timeout=60)

    def test_errors_end_the_run_with_the_lines_in_the_log(self):
        archive = harness.zip_bytes({"good.txt": b"good data", "b\u00e4d.txt": b"damaged data here"}, DONE_SCRIPT,
                                    zipfile.ZIP_STORED)
        code = self.run_unattended(corrupt_member(archive, b"damaged data here"))
        self.assertEqual(code, 3)
        lines = log_lines(self.log)
        self.assertTrue(lines[0].startswith("Extracting files to"), lines)
        self.assertIn("Checksum error in b\u00e4d.txt", lines)
        self.assertRegex(lines[-1], exit_line(3))
        self.assertTrue(os.path.exists(os.path.join(self.dest, "good.txt")))

    def test_existing_files_are_replaced_unless_the_script_keeps_them(self):
        # Keeping the only file leaves nothing processed: exit code 10, as without -sq.
        for script, expected, code in [(b"TextDone=Done\r\n{\r\nx\r\n}\r\n", b"new", 0),
                                       (b"Overwrite=2\r\n", b"old", 10)]:
            with self.subTest(script=script):
                harness.write_tree(self.dest, {"a.txt": b"old"})
                self.assertEqual(self.run_unattended(harness.zip_bytes({"a.txt": b"new"}, script)), code)
                with open(os.path.join(self.dest, "a.txt"), "rb") as f:
                    self.assertEqual(f.read(), expected)
                self.assertRegex(log_lines(self.log)[-1], exit_line(code))

    def test_encrypted_archive_without_password_fails_as_a_wrong_one(self):
        tree = os.path.join(self.work, "tree")
        harness.write_tree(tree, {"one.txt": b"first secret", "two.txt": b"second secret"})
        zipped = os.path.join(self.work, "enc.zip")
        # The salt is random: made again in the rare case that "wrong" would pass
        # the password verification value.
        made_refusing(zipped, lambda: subprocess.run(["7z", "a", "-tzip", "-psecret", "-mem=AES256", "-bd", zipped,
                                                      "."], cwd=tree, check=True, stdout=subprocess.DEVNULL),
                      b"secret")
        with open(zipped, "rb") as f:
            archive = f.read()
        # Nothing extracted: "no file was processed" (10) outranks the warning of the wrong password.
        for switches, code, installed in [((), 10, False), (("-pwrong",), 10, False), (("-psecret",), 0, True)]:
            with self.subTest(switches=switches):
                self.assertEqual(self.run_unattended(archive, *switches), code)
                lines = log_lines(self.log)
                self.assertEqual("Incorrect password for one.txt" in lines, not installed, lines)
                self.assertEqual(os.path.exists(os.path.join(self.dest, "two.txt")), installed)
                self.assertRegex(lines[-1], exit_line(code))

    def test_a_destination_that_cannot_be_used_is_logged_instead_of_a_box(self):
        harness.write_tree(self.work, {"dest": b"a file where the folder should be"})
        code = self.run_unattended(harness.zip_bytes({"a.txt": b"A"}))
        self.assertEqual(code, 1)
        lines = log_lines(self.log)
        self.assertIn("folder is not accessible", lines)
        self.assertRegex(lines[-1], exit_line(1))

    def test_an_archive_the_module_cannot_read_ends_the_run(self):
        archive = harness.zip_bytes({"a.txt": b"A" * 1000}, DONE_SCRIPT)
        end = archive.rfind(b"PK\x05\x06")
        for name, broken in [("the central directory loses its tail", archive[:end - 40] + archive[end:]),
                             ("a download cut short", archive[:len(archive) // 2]),
                             ("the bare module, no archive at all", b"")]:
            with self.subTest(name):
                self.assertEqual(self.run_unattended(broken), 3)
                lines = log_lines(self.log)
                self.assertIn("The archive is corrupt", lines)
                self.assertRegex(lines[-1], exit_line(3))

    def test_a_planted_dll_refuses_the_run_without_its_warning_box(self):
        with open(os.path.join(self.work, "DXGIDebug.dll"), "wb") as f:
            f.write(b"not a dll")
        self.assertEqual(self.run_unattended(harness.zip_bytes({"a.txt": b"A"})), 2)
        lines = log_lines(self.log)
        self.assertTrue(lines[0].startswith("Please remove DXGIDebug.dll from folder"), lines)
        self.assertRegex(lines[-1], exit_line(2))
        self.assertFalse(os.path.exists(self.dest))

    def test_a_plain_run_loads_a_fixed_set_of_dlls(self):
        # One file, no script, nothing encrypted: no window, so neither the
        # dialogs' libraries (comctl32, riched20, usp10), OLE, the shell nor
        # shlwapi. What loads is the module's own imports, the DLLs the unsafe-DLL
        # check loads from the system folder by design (version, sfc_os, sspicli,
        # rsaenh, uxtheme, dwmapi) and what those import under Wine.
        exe = harness.make_installer(os.path.join(self.work, "setup.exe"),
                                     harness.zip_bytes({"a.txt": b"A" * 1000}))
        code, dlls = harness.run_with_load_trace(exe, "-sq", "-d" + harness.windows_path(self.dest))
        self.assertEqual(code, 0)
        self.assertEqual(harness.tree_of(self.dest), {"a.txt": b"A" * 1000})
        names = [path.rsplit("\\", 1)[-1] for path in dlls]
        self.assertEqual(len(names), len(set(names)), names)
        self.assertEqual(sorted(names), sorted([
            "kernelbase.dll", "kernel32.dll", "msvcrt.dll", "ucrtbase.dll",  # the module's imports
            "version.dll", "sfc_os.dll", "sspicli.dll", "rsaenh.dll", "uxtheme.dll", "dwmapi.dll",  # the DLL check
            "sechost.dll", "advapi32.dll", "bcrypt.dll", "crypt32.dll", "user32.dll", "gdi32.dll",  # and their
            "win32u.dll", "imm32.dll", "zlib1.dll",  # imports under Wine
        ]))

    def test_shortcut_and_setup_program_run_without_a_window(self):
        # The shell link object and the program start need COM, started for them alone.
        desktop = harness.user_folder("desktop")
        link = os.path.join(desktop, "unattended app.lnk")
        if os.path.exists(link):
            os.remove(link)
        records = harness.Records(self.work)
        script = b"Shortcut=D,setup.exe,,,unattended app\r\nSetup=setup.exe /quiet exit=7\r\nSetupCode=0\r\n"
        exe = harness.make_installer(os.path.join(self.work, "setup.exe"),
                                     harness.zip_bytes({"setup.exe": harness.recorder_bytes()}, script))
        code, dlls = harness.run_with_load_trace(exe, "-sq", "-d" + harness.windows_path(self.dest),
                                                 "-sl" + harness.windows_path(self.log))
        self.assertEqual(code, 7)
        start, = records.wait_for(1, "start")
        self.assertEqual(start["arguments"], ["/quiet", "exit=7"])
        self.assertTrue(os.path.isfile(link), link)
        os.remove(link)
        names = {path.rsplit("\\", 1)[-1] for path in dlls}
        self.assertIn("ole32.dll", names)
        for dll in ("comctl32.dll", "riched20.dll"):
            self.assertNotIn(dll, names)
        self.assertRegex(log_lines(self.log)[-1], exit_line(7))

    def test_the_log_also_records_a_run_that_is_not_unattended(self):
        exe = harness.make_installer(os.path.join(self.work, "setup.exe"), harness.zip_bytes({"a.txt": b"A"}))
        code = harness.run_module(exe, "-s1", "-d" + harness.windows_path(self.dest),
                                  "-sl" + harness.windows_path(self.log))
        self.assertEqual(code, 0)
        lines = log_lines(self.log)
        self.assertTrue(lines[0].startswith("Extracting files to"), lines)
        self.assertRegex(lines[-1], exit_line(0))


if __name__ == "__main__":
    unittest.main()
