"""Elevation under Wine: a destination the user cannot write starts a second
instance with "runas", which receives the installing process's command line,
shortcut folders and password over the pipe; the first process waits and ends
with the second one's exit code.

Wine run as root ignores Unix permissions, so these runs use an unprivileged
Unix user (setpriv) with a prefix, home and wineserver of its own. Wine's
"runas" starts the second instance with the same rights, so the destination
that it installs into holds writable files already: the folder itself takes
no new file (the probe meets "access denied"), but the files can be replaced.
"""
import os
import shutil
import stat
import struct
import subprocess
import time
import unittest

import harness
from harness import BOX_TEXT, IDC_DESTEDIT, IDC_PASSWORD_EDIT, IDCANCEL, IDOK, IDYES, MAIN

UNPRIVILEGED = 65534  # nobody
ROOT = os.path.join(harness.SOURCE, "build", "wine-unprivileged")
PASSWORD = "s3cret"


class UnprivilegedWine:
    """Wine as an unprivileged user: its own prefix and persistent server. When the
    tests already run unprivileged, the ordinary environment is that already."""

    def __init__(self):
        self.switch_user = os.geteuid() == 0
        self.prefix = os.path.join(ROOT, "prefix") if self.switch_user else harness.wine_prefix()
        self.home = os.path.join(ROOT, "home")
        self.record = ""

    def env(self):
        if not self.switch_user:
            return dict(os.environ, QRX_RECORD=self.record)
        return {"PATH": "/usr/bin:/bin", "HOME": self.home, "WINEPREFIX": self.prefix, "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "winemenubuilder.exe=d", "WINEARCH": "win64",
                "DISPLAY": os.environ.get("DISPLAY", ""), "QRX_RECORD": self.record}

    def command(self, *args):
        if not self.switch_user:
            return list(args)
        pairs = [f"{k}={v}" for k, v in self.env().items()]
        return ["setpriv", f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}", "--clear-groups",
                "env", "-i", *pairs, *args]

    def run(self, *args, timeout=120):
        subprocess.run(self.command(*args), env=None if self.switch_user else self.env(), check=False,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=timeout)

    def start(self):
        if not self.switch_user:
            return
        os.makedirs(ROOT, exist_ok=True)
        os.chown(ROOT, UNPRIVILEGED, UNPRIVILEGED)
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            self.run("mkdir", "-p", self.home)
            self.run(harness.WINE, "wineboot", "-i")
            self.run("/usr/lib/wine/wineserver", "-w")
            for key, value, data in (("HKCU\\Software\\Wine\\Explorer", "Desktop", "Default"),
                                     ("HKCU\\Software\\Wine\\Explorer\\Desktops", "Default", "1024x768")):
                self.run(harness.WINE, "reg", "add", key, "/v", value, "/d", data, "/f")
            self.run("/usr/lib/wine/wineserver", "-w")
        self.run("/usr/lib/wine/wineserver", "-p")
        self.run(harness.WINE, "cmd.exe", "/c", "exit")

    def stop(self):
        if self.switch_user:
            self.run("/usr/lib/wine/wineserver", "-k")

    def driver(self, timeout=90):
        if not self.switch_user:
            return harness.Driver(timeout)
        return harness.Driver(timeout, self.command(harness.WINE, harness.DRIVER))

    def workdir(self, name):
        """A scratch folder the unprivileged user owns."""
        path = os.path.join(ROOT, "work", name)
        if os.path.exists(path):
            for root, dirs, _ in os.walk(path):
                for d in dirs:
                    os.chmod(os.path.join(root, d), 0o755)
            shutil.rmtree(path)
        os.makedirs(path)
        self.own(os.path.dirname(path), path)
        return path

    def own(self, *paths):
        if self.switch_user:
            for path in paths:
                os.chown(path, UNPRIVILEGED, UNPRIVILEGED)

    def user_folder(self, name):
        users = [u for u in os.listdir(os.path.join(self.prefix, "drive_c", "users")) if u != "Public"]
        return os.path.join(self.prefix, "drive_c", "users", users[0], name)


WINE = UnprivilegedWine()


def setUpModule():
    WINE.start()


def tearDownModule():
    WINE.stop()


def encrypted_installer(work, files, script):
    """An installer whose members Info-ZIP encrypted with PASSWORD."""
    tree = os.path.join(work, "tree")
    harness.write_tree(tree, files)
    archive = os.path.join(work, "enc.zip")
    subprocess.run(["zip", "-q", "-X", "-P", PASSWORD, archive, *files], cwd=tree, check=True)
    with open(archive, "rb") as f:
        data = harness.set_zip_comment(f.read(), script)
    exe = harness.make_installer(os.path.join(work, "installer.exe"), data)
    WINE.own(exe)
    return exe


def locked_folder(path, writable_files=()):
    """A folder that takes no new file; `writable_files` exist in it and can be replaced."""
    os.makedirs(path)
    for name in writable_files:
        with open(os.path.join(path, name), "wb"):
            pass
        WINE.own(os.path.join(path, name))
    os.chmod(path, 0o555)  # owned by whoever runs the tests, not by the installing user
    return path


class ElevationTest(unittest.TestCase):
    def setUp(self):
        if WINE.switch_user and shutil.which("setpriv") is None:
            self.skipTest("setpriv is needed to run Wine unprivileged")

    def test_elevated_instance_installs_with_the_handed_over_command_line_and_password(self):
        work = WINE.workdir("elevate-install")
        files = {"a.txt": b"alpha", "b.txt": b"beta", "setup.exe": harness.recorder_bytes()}
        script = b"Overwrite=1\r\nSetup=setup.exe\r\nShortcut=D,a.txt,,Installed elevated,QrxElevated\r\n"
        exe = encrypted_installer(work, files, script)
        dest = locked_folder(os.path.join(work, "dest folder"), files)
        records = harness.Records(work)
        WINE.record = harness.windows_path(records.path)
        link = os.path.join(WINE.user_folder("Desktop"), "QrxElevated.lnk")
        if os.path.exists(link):
            os.remove(link)
        args = ["-s1", "-p" + PASSWORD, "-sp/quiet", "-d" + harness.windows_path(dest)]
        started = time.monotonic()
        with WINE.driver() as d:
            d.start(exe, *args)
            code = d.wait()
        print(f"installation through the elevated instance: {time.monotonic() - started:.2f} s")
        self.assertEqual(code, 0)
        self.assertEqual(harness.tree_of(dest), files)  # decrypted without a prompt
        start, = records.wait_for(1, "start")
        # The setup program sees the installing process's command line, without its password.
        self.assertEqual(start["sfxcmd"], " ".join([harness.windows_path(exe), "-s1", "-sp/quiet",
                                                    '"-d' + harness.windows_path(dest) + '"']))
        self.assertNotIn(PASSWORD, start["sfxcmd"] + start["sfxpar"])
        self.assertEqual(start["arguments"], ["/quiet"])  # -sp came along
        self.assertTrue(os.path.exists(link), "the shortcut is in the installing user's desktop folder")

    def test_quotes_blanks_switches_and_a_trailing_backslash_reach_the_elevated_instance_unchanged(self):
        work = WINE.workdir("elevate-quoting")
        files = {"a.txt": b"alpha", "setup.exe": harness.recorder_bytes()}
        exe = encrypted_installer(work, files, b"Overwrite=1\r\nSetup=setup.exe\r\n")
        dest = locked_folder(os.path.join(work, "dest folder"), files)
        records = harness.Records(work)
        WINE.record = harness.windows_path(records.path)
        # Setup parameters that would add switches of their own if a quote in them could
        # end the token the elevated instance gets, and a destination ending in a backslash.
        parameters = '/quiet "two words" -pfake -s1 "-dC:\\elsewhere'
        command = " ".join(['"' + harness.windows_path(exe) + '"', "-s1", "-p" + PASSWORD,
                            '"-sp' + parameters.replace('"', '""') + '"',
                            '"-d' + harness.windows_path(dest) + '\\"'])
        with WINE.driver() as d:
            d.ask("start", command)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(harness.tree_of(dest), files)
        start, = records.wait_for(1, "start")
        self.assertEqual(start["arguments"], ["/quiet", "two words", "-pfake", "-s1", "-dC:\\elsewhere"])
        self.assertEqual(start["sfxcmd"], command.replace(" -p" + PASSWORD, ""))
        self.assertFalse(os.path.exists(os.path.join(WINE.prefix, "drive_c", "elsewhere")))

    def test_write_protected_parent_ends_with_the_elevated_instances_box_and_code(self):
        work = WINE.workdir("elevate-parent")
        exe = encrypted_installer(work, {"a.txt": b"alpha"}, b"")
        parent = locked_folder(os.path.join(work, "locked"))
        dest = os.path.join(parent, "sub")
        with WINE.driver() as d:
            first = d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Error")
            self.assertNotEqual(int(d.ask("pid")), first)  # the elevated instance's box
            self.assertIn("folder is not accessible", d.text(BOX_TEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 1)
        self.assertFalse(os.path.exists(dest))

    def test_folder_that_can_be_entered_but_not_written_passes_on_the_create_error(self):
        work = WINE.workdir("elevate-readonly")
        exe = encrypted_installer(work, {"a.txt": b"alpha"}, b"")
        dest = locked_folder(os.path.join(work, "dest"))
        with WINE.driver() as d:
            first = d.start(exe, "-s1", "-p" + PASSWORD, "-d" + harness.windows_path(dest))
            d.find("Error")
            self.assertNotEqual(int(d.ask("pid")), first)
            self.assertTrue(d.text(BOX_TEXT).startswith("Some files could not be created."))
            d.click(IDOK)
            d.find(MAIN)
            d.click(IDCANCEL)
            self.assertEqual(d.wait(), 9)
        self.assertEqual(os.listdir(dest), [])


    def test_unattended_run_never_asks_for_elevation_and_ends_with_740(self):
        # -sq starts no elevated instance (its consent prompt would wait for
        # someone): the system's "elevation required" and a log line instead.
        work = WINE.workdir("elevate-unattended")
        exe = encrypted_installer(work, {"a.txt": b"alpha"}, b"")
        dest = locked_folder(os.path.join(work, "dest"))
        log = os.path.join(work, "run.log")
        with WINE.driver() as d:
            d.start(exe, "-sq", "-p" + PASSWORD, "-d" + harness.windows_path(dest), "-sl" + harness.windows_path(log))
            self.assertEqual(d.wait(), 740)
        with open(log, "rb") as f:
            text = f.read().decode("utf-8")
        # One process wrote the log: an elevated instance would have added its own head.
        self.assertEqual(text.count("  elevated: no\r\n"), 1)
        self.assertNotIn("elevated: yes", text)
        self.assertIn("needs administrator rights: run the installer elevated", text)
        self.assertIn("-p***", text)
        self.assertNotIn(PASSWORD, text)
        self.assertTrue(text.endswith("  exit code 740: administrator rights are needed: run the installer elevated\r\n"))
        self.assertEqual(os.listdir(dest), [])

    def test_failed_elevated_start_shows_the_box_in_the_installing_process(self):
        # The start fails as a declined consent prompt would: the module's file is gone by then.
        work = WINE.workdir("elevate-refused")
        exe = encrypted_installer(work, {"a.txt": b"alpha"}, b"")
        dest = locked_folder(os.path.join(work, "dest"))
        with WINE.driver() as d:
            first = d.start(exe, "-d" + harness.windows_path(dest))
            d.find(MAIN)
            os.remove(exe)
            d.click(IDOK)
            d.find("Error")
            if "not accessible" not in d.text(BOX_TEXT):
                d.click(IDOK)  # the shell's own box about the failed start comes first
                d.ask("gone", 5000)
                d.find("Error")
            self.assertEqual(int(d.ask("pid")), first)
            self.assertIn("folder is not accessible", d.text(BOX_TEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 1)


class HandoverMissingTest(unittest.TestCase):
    """Runs in the ordinary prefix: no unwritable folder is needed."""

    def test_elevated_instance_without_a_hand_over_asks_for_the_password(self):
        work = harness.scratch_dir("elevate-no-pipe")
        files = {"a.txt": b"alpha"}
        tree = os.path.join(work, "tree")
        harness.write_tree(tree, files)
        archive = os.path.join(work, "enc.zip")
        subprocess.run(["zip", "-q", "-X", "-P", PASSWORD, archive, "a.txt"], cwd=tree, check=True)
        with open(archive, "rb") as f:
            exe = harness.make_installer(os.path.join(work, "installer.exe"), f.read())
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            # No process of that id serves a pipe: nothing arrives, so nothing is known.
            d.start(exe, "-el4000000000", "-s2", "-d" + harness.windows_path(dest))
            d.find("Enter password")
            d.ask("settext", IDC_PASSWORD_EDIT, PASSWORD)
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
        self.assertEqual(harness.tree_of(dest), files)

    def test_empty_destination_shows_the_box_without_elevating(self):
        work, exe = harness.installer("elevate-empty", harness.zip_bytes({"a.txt": b"alpha"}))
        with harness.Driver() as d:
            first = d.start(exe)
            d.find(MAIN)
            d.ask("settext", IDC_DESTEDIT, "")
            d.click(IDOK)
            d.find("Error")
            self.assertEqual(int(d.ask("pid")), first)
            self.assertIn("folder is not accessible", d.text(BOX_TEXT))
            d.click(IDOK)
            self.assertEqual(d.wait(), 1)


class ElevatedLogTest(unittest.TestCase):
    def setUp(self):
        if WINE.switch_user and shutil.which("setpriv") is None:
            self.skipTest("setpriv is needed to run Wine unprivileged")

    def test_the_elevated_instances_lines_join_the_installing_processes_log_in_order(self):
        work = WINE.workdir("elevate-log")
        files = {"a.txt": b"alpha"}
        exe = encrypted_installer(work, files, b"Overwrite=1\r\n")
        dest = locked_folder(os.path.join(work, "dest"), files)
        log = os.path.join(work, "run.log")
        with WINE.driver() as d:
            d.start(exe, "-s1", "-p" + PASSWORD, "-d" + harness.windows_path(dest), "-sl" + harness.windows_path(log))
            self.assertEqual(d.wait(), 0)
        with open(log, "rb") as f:
            lines = [line.split("  ", 1)[1] for line in f.read().decode("utf-8").split("\r\n") if line]
        self.assertIn("elevated: no", lines[:4])
        child = lines.index("elevated: yes")  # the instance's header follows the installing process's lines
        self.assertIn("Extracting files to " + harness.windows_path(dest) + " folder", lines[child:])
        exits = [i for i, line in enumerate(lines) if line.startswith("exit code 0")]
        self.assertEqual(len(exits), 2, lines)  # the instance's, then the installing process's, last
        self.assertGreater(exits[0], child)
        self.assertEqual(exits[1], len(lines) - 1)


def handover_message(command_line, startup, programs, desktop, password):
    """The hand-over message as the installing process sends it, from its published layout: for
    each text a 64-bit length in UTF-16 units and the text, then the 1024-byte password block
    (the password and a zero unit, zero-filled; the driver protects it before sending)."""
    message = b""
    for text in (command_line, startup, programs, desktop):
        data = text.encode("utf-16-le")
        message += struct.pack("<Q", len(data) // 2) + data
    return message + (password.encode("utf-16-le") + b"\0\0").ljust(1024, b"\0")


class HandoverServedTest(unittest.TestCase):
    """The elevated instance's side of the hand-over against a pipe the test driver serves: the
    message is made here from the layout, not by the module's own encoder."""

    def installer(self, name):
        work = harness.scratch_dir(name)
        files = {"a.txt": b"alpha", "setup.exe": harness.recorder_bytes()}
        tree = os.path.join(work, "tree")
        harness.write_tree(tree, files)
        archive = os.path.join(work, "enc.zip")
        subprocess.run(["zip", "-q", "-X", "-P", PASSWORD, archive, *files], cwd=tree, check=True)
        script = b"Setup=setup.exe\r\nShortcut=D,a.txt,,Handed over,QrxHandedOver\r\n"
        with open(archive, "rb") as f:
            exe = harness.make_installer(os.path.join(work, "installer.exe"), harness.set_zip_comment(f.read(), script))
        desktop = os.path.join(work, "handed desktop")
        os.makedirs(desktop)
        return work, exe, files, desktop

    def own_desktop_link(self):
        users = os.path.join(harness.wine_prefix(), "drive_c", "users")
        user = [u for u in os.listdir(users) if u != "Public"][0]
        link = os.path.join(users, user, "Desktop", "QrxHandedOver.lnk")
        if os.path.exists(link):
            os.remove(link)
        return link

    def test_hand_over_from_the_installing_process_is_applied(self):
        work, exe, files, desktop = self.installer("handover-served")
        own_link = self.own_desktop_link()
        records = harness.Records(work)
        handed = '"C:\\Some Where\\setup.exe" -s1 "-dC:\\Program Files\\App" /extra'
        message = handover_message(handed, "C:\\unused startup", "C:\\unused programs",
                                   harness.windows_path(desktop), PASSWORD)
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            pid = d.ask("servepipe", "self", message.hex())
            d.start(exe, "-el" + pid, "-s2", "-d" + harness.windows_path(dest))
            self.assertEqual(d.wait(), 0)  # no password prompt held it
            self.assertEqual(d.ask("pipeack", 5000), "01000000")
        self.assertEqual(harness.tree_of(dest), files)
        start, = records.wait_for(1, "start")
        self.assertEqual(start["sfxcmd"], handed)
        self.assertEqual(start["sfxpar"], '-s1 "-dC:\\Program Files\\App" /extra')
        # The shortcut goes to the desktop folder the installing process named.
        self.assertTrue(os.path.exists(os.path.join(desktop, "QrxHandedOver.lnk")))
        self.assertFalse(os.path.exists(own_link))

    def test_elevated_instance_sends_its_log_over_the_pipe_and_never_opens_it(self):
        """Its -sl names the installing process's log; a user could have turned that folder into a
        link meanwhile, so the instance never opens it: its lines, header first and exit code
        last, come back over the pipe behind the acknowledgement."""
        work, exe, files, desktop = self.installer("handover-log")
        self.own_desktop_link()
        message = handover_message("installer.exe -s1", "C:\\unused", "C:\\unused",
                                   harness.windows_path(desktop), PASSWORD)
        dest = os.path.join(work, "out")
        log = os.path.join(work, "logs", "run.log")  # its folder does not even exist
        with harness.Driver() as d:
            pid = d.ask("servepipe", "self", message.hex())
            d.start(exe, "-el" + pid, "-s2", "-d" + harness.windows_path(dest), "-sl" + harness.windows_path(log))
            self.assertEqual(d.wait(), 0)
            self.assertEqual(d.ask("pipeack", 5000), "01000000")
            sent = d.ask("pipelog")
        self.assertFalse(os.path.exists(os.path.dirname(log)))
        lines = [line.split("  ", 1)[1] for line in sent.split("\r\n") if line]
        self.assertTrue(sent.endswith("\r\n"))
        self.assertIn("elevated: yes", lines[:4])
        self.assertIn("Extracting files to " + harness.windows_path(dest) + " folder", lines)
        self.assertTrue(lines[-1].startswith("exit code 0"), lines[-1])
        self.assertEqual(harness.tree_of(dest), files)

    def test_pipe_served_by_another_process_is_not_read_and_the_password_is_asked_for(self):
        work, exe, files, desktop = self.installer("handover-wrong-server")
        own_link = self.own_desktop_link()
        records = harness.Records(work)
        message = handover_message("stolen.exe /stolen", "C:\\stolen", "C:\\stolen",
                                   harness.windows_path(desktop), PASSWORD)
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            # The pipe's name says installing process 4000000001; the driver serving it is not.
            d.ask("servepipe", "4000000001", message.hex())
            d.start(exe, "-el4000000001", "-s2", "-d" + harness.windows_path(dest))
            d.find("Enter password")
            d.ask("settext", IDC_PASSWORD_EDIT, PASSWORD)
            d.click(IDOK)
            self.assertEqual(d.wait(), 0)
            with self.assertRaises(harness.DriverError):
                d.ask("pipeack", 5000)  # no acknowledgement went back
        self.assertEqual(harness.tree_of(dest), files)
        start, = records.wait_for(1, "start")
        self.assertIsNone(start["sfxcmd"])  # nothing of the message was taken
        self.assertFalse(os.listdir(desktop))
        self.assertTrue(os.path.exists(own_link))
        os.remove(own_link)


class UserOnlyTempFolderTest(unittest.TestCase):
    """In the unprivileged user's prefix too: its temporary folder is its own, so the QrxSFX
    folders made here never meet those of the tests running beside these."""

    def unix_path(self, windows):
        if windows[:2].upper() == "C:":
            return os.path.join(WINE.prefix, "drive_c") + windows[2:].replace("\\", "/")
        return harness.unix_path(windows)

    def installer(self, name, files, script):
        work = WINE.workdir(name)
        exe = harness.make_installer(os.path.join(work, "setup.exe"), harness.zip_bytes(files, script))
        WINE.own(exe)
        return work, exe

    def test_user_only_folder_is_made_private_and_used(self):
        files = {"a.txt": b"alpha", "setup.exe": harness.recorder_bytes()}
        work, exe = self.installer("user-only", files, b"TempMode=@set:user\r\nSetup=setup.exe sleep=3000\r\n")
        records = harness.Records(work)
        WINE.record = harness.windows_path(records.path)
        with WINE.driver() as d:
            d.start(exe)
            start, = records.wait_for(1, "start")
            folder = self.unix_path(start["cwd"])
            self.assertRegex(os.path.basename(folder), r"^QrxSFX\d+$")
            self.assertIn("a.txt", start["files"])
            # Wine keeps no access list: it turns the one entry into the Unix mode, where
            # other users get nothing (a folder made the ordinary way is open to them).
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode) & 0o007, 0)
            self.assertEqual(d.wait(), 0)
        self.assertFalse(os.path.exists(folder))

    def test_folder_that_appears_under_its_name_meanwhile_is_left_alone(self):
        files = {"a.txt": b"alpha", "setup.exe": harness.recorder_bytes()}
        # The program outlives the checks on its folder, which goes when the run ends.
        script = b"TempMode=Install?,Question,@set:user\r\nSetup=setup.exe sleep=3000\r\n"
        work, exe = self.installer("user-only-race", files, script)
        records = harness.Records(work)
        WINE.record = harness.windows_path(records.path)
        with WINE.driver() as d:
            d.start(exe)
            d.find("Question")
            d.ask("owner")  # the main dialog, not shown yet, holds the chosen folder
            planted = self.unix_path(d.text(IDC_DESTEDIT))
            os.makedirs(planted)
            self.addCleanup(shutil.rmtree, planted, True)
            with open(os.path.join(planted, "planted.txt"), "wb") as f:
                f.write(b"not ours")
            d.find("Question")
            d.click(IDYES)
            # The next name of the series, made for this user only, is installed into instead.
            start, = records.wait_for(1, "start")
            folder = self.unix_path(start["cwd"])
            self.assertEqual(os.path.dirname(folder), os.path.dirname(planted))
            self.assertNotEqual(folder, planted)
            self.assertEqual(start["files"], sorted(files))
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode) & 0o007, 0)
            self.assertEqual(d.wait(), 0)
        self.assertFalse(os.path.exists(folder))
        self.assertEqual(harness.tree_of(planted), {"planted.txt": b"not ours"})


if __name__ == "__main__":
    unittest.main()
