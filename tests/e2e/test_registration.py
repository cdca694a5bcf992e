"""Registered installations under Wine: the entry in the list of installed
programs (read back with `reg query`), per-user and per-machine scopes with
their folders, an upgrade over an older version, the quiet uninstall run as
its entry writes it, and uninstall records that must make it remove nothing."""
import os
import re
import shutil
import subprocess
import unittest
import zlib

import harness

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def reg_values(root, app_id):
    """The values of an entry as `reg query` prints them: name -> (type, data); None when the key is missing."""
    proc = subprocess.run([harness.WINE, "reg", "query", root + "\\" + UNINSTALL_KEY + app_id],
                          capture_output=True, text=True, errors="replace", timeout=60, stdin=subprocess.DEVNULL)
    if proc.returncode != 0:
        return None
    values = {}
    for line in proc.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
    return values


def reg_delete(root, app_id):
    subprocess.run([harness.WINE, "reg", "delete", root + "\\" + UNINSTALL_KEY + app_id, "/f"],
                   capture_output=True, timeout=60, stdin=subprocess.DEVNULL)


def drive_c(*parts):
    return os.path.join(harness.wine_prefix(), "drive_c", *parts)


def user_profile():
    return os.path.dirname(harness.user_folder("desktop"))


def common_folder(kind):
    programs = drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")
    return {"desktop": drive_c("users", "Public", "Desktop"), "programs": programs}[kind]


def script(*lines):
    return ("\r\n".join(lines) + "\r\n").encode()


def run_command_line(command, timeout=60):
    """Runs a command line exactly as written (as a package manager runs QuietUninstallString)."""
    with harness.Driver(timeout) as d:
        d.ask("start", command)
        return d.wait(timeout * 1000)


def sealed_record(body):
    data = body.encode("utf-8")
    return data + b"end %08x\n" % (zlib.crc32(data) & 0xFFFFFFFF)


def unchanged(path):
    with open(path, "rb") as f:
        return f.read()


FILES_V1 = {"app.exe": b"MZ app 1", "lib/core.dll": b"core", "data/settings.ini": b"[a]\nx=1\n", "data/old.txt": b"only in 1.0",
            "docs/readme.txt": b"read me"}
FILES_V2 = {"app.exe": b"MZ app 2, longer", "data/settings.ini": b"[a]\nx=2\n", "plugins/new.dll": b"new in 2.0",
            "docs/readme.txt": b"read me"}


class RegistrationTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.scratch_dir("registration-" + self._testMethodName)

    def make(self, name, files, lines, tool="zipfile"):
        return harness.make_installer(os.path.join(self.work, name),
                                      harness.make_archive(tool, files, script(*lines)))

    def forget(self, root, app_id, *folders):
        reg_delete(root, app_id)
        self.addCleanup(reg_delete, root, app_id)
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
            self.addCleanup(shutil.rmtree, folder, True)

    def test_per_user_install_then_quiet_uninstall_keeps_what_the_user_changed(self):
        app_id = "Quorix.E2E.User"
        dest = os.path.join(user_profile(), "AppData", "Local", "Programs", "E2E User App")
        link_folder = os.path.join(harness.user_folder("programs"), "E2E User")
        self.forget("HKCU", app_id, dest, link_folder)
        exe = self.make("setup.exe", FILES_V1,
                        ["AppId=" + app_id, "AppVersion=1.0.3", "Publisher=Quorix Tests", "Title=E2E User App",
                         "Scope=user", "Path=E2E User App", "Shortcut=P,app.exe,E2E User,,App"], tool="infozip")
        self.assertEqual(harness.run_module(exe, "-sq"), 0)

        self.assertEqual(unchanged(os.path.join(dest, "app.exe")), FILES_V1["app.exe"])
        self.assertTrue(os.path.isfile(os.path.join(dest, "uninstall.exe")))
        self.assertTrue(os.path.isfile(os.path.join(link_folder, "App.lnk")))
        win_dest = "C:\\" + os.path.relpath(dest, drive_c()).replace("/", "\\")
        values = reg_values("HKCU", app_id)
        self.assertIsNotNone(values)
        self.assertIsNone(reg_values("HKLM", app_id))
        self.assertEqual(values["DisplayName"], ("REG_SZ", "E2E User App"))
        self.assertEqual(values["DisplayVersion"], ("REG_SZ", "1.0.3"))
        self.assertEqual(values["Publisher"], ("REG_SZ", "Quorix Tests"))
        self.assertEqual(values["InstallLocation"][1].lower(), win_dest.lower())
        self.assertEqual(values["DisplayIcon"][1].lower(), (win_dest + "\\app.exe").lower())
        self.assertEqual(values["NoModify"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["NoRepair"], ("REG_DWORD", "0x1"))
        self.assertEqual(values["EstimatedSize"][0], "REG_DWORD")
        self.assertGreaterEqual(int(values["EstimatedSize"][1], 16), 1)
        quiet = values["QuietUninstallString"][1]
        self.assertTrue(quiet.lower().startswith('"' + win_dest.lower() + '\\uninstall.exe"'), quiet)
        self.assertTrue(values["UninstallString"][1].lower().endswith("uninstall.exe\" /uninstall"))

        # The user changes one installed file and adds one of their own.
        with open(os.path.join(dest, "data", "settings.ini"), "ab") as f:
            f.write(b"mine=1\n")
        with open(os.path.join(dest, "docs", "notes.txt"), "wb") as f:
            f.write(b"the user's")
        log = os.path.join(self.work, "uninstall.log")
        self.assertEqual(run_command_line(quiet + ' "-sl' + harness.windows_path(log) + '"'), 0)

        # A per-user uninstaller cannot schedule its own removal: a copy of it removes it once it has ended.
        self.assertTrue(harness.wait_until(lambda: not os.path.exists(os.path.join(dest, "uninstall.exe"))))
        self.assertEqual(sorted(harness.tree_of(dest)), ["data/settings.ini", "docs/notes.txt"])
        self.assertFalse(os.path.exists(os.path.join(dest, "lib")))
        self.assertIsNone(reg_values("HKCU", app_id))
        self.assertFalse(os.path.exists(link_folder))
        with open(log, encoding="utf-8", errors="replace") as f:
            self.assertIn("settings.ini", f.read())

    def test_machine_install_uses_the_all_users_folders_and_an_upgrade_rewrites_the_entry(self):
        app_id = "Quorix.E2E.Machine"
        dest = drive_c("Program Files", "E2E Machine App")
        public_link = os.path.join(common_folder("desktop"), "E2E Machine.lnk")
        user_link = os.path.join(harness.user_folder("desktop"), "E2E Machine.lnk")
        self.forget("HKLM", app_id, dest)
        for link in (public_link, user_link):
            if os.path.exists(link):
                os.remove(link)
        lines = ["AppId=" + app_id, "Publisher=Quorix Tests", "Title=E2E Machine App", "Scope=machine",
                 "Path=E2E Machine App", "Shortcut=D,app.exe,,,E2E Machine"]
        v1 = self.make("setup-1.0.exe", FILES_V1, lines + ["AppVersion=1.0"], tool="7z")
        self.assertEqual(harness.run_module(v1, "-sq"), 0)
        self.assertTrue(os.path.isfile(public_link))
        self.assertFalse(os.path.exists(user_link))  # not the running user's folder
        self.assertEqual(reg_values("HKLM", app_id)["DisplayVersion"], ("REG_SZ", "1.0"))
        self.assertIsNone(reg_values("HKCU", app_id))

        v2 = self.make("setup-2.0.exe", FILES_V2, lines + ["AppVersion=2.0"])
        self.assertEqual(harness.run_module(v2, "-sq"), 0)
        self.assertEqual(reg_values("HKLM", app_id)["DisplayVersion"], ("REG_SZ", "2.0"))
        with open(os.path.join(dest, "uninstall.dat"), encoding="utf-8") as f:
            record = f.read()
        self.assertIn("plugins\\new.dll", record)
        self.assertIn("data\\old.txt", record)  # still the installation's, from 1.0
        # The same key in other letters is the same program: its record is kept too.
        v3 = self.make("setup-3.0.exe", {"extra.txt": b"3"}, ["AppId=" + app_id.upper()] + lines[1:]
                       + ["AppVersion=3.0"])
        self.assertEqual(harness.run_module(v3, "-sq"), 0)
        self.assertEqual(reg_values("HKLM", app_id)["DisplayVersion"], ("REG_SZ", "3.0"))
        with open(os.path.join(dest, "uninstall.dat"), encoding="utf-8") as f:
            record = f.read()
        self.assertIn("extra.txt", record)
        self.assertIn("data\\old.txt", record)

        quiet = reg_values("HKLM", app_id)["QuietUninstallString"][1]
        self.assertEqual(run_command_line(quiet), 0)
        left = harness.tree_of(dest) if os.path.isdir(dest) else {}
        self.assertEqual([p for p in left if p != "uninstall.exe"], [])
        folders = [f for f, _, _ in os.walk(dest)][1:] if os.path.isdir(dest) else []
        self.assertEqual(folders, [])
        self.assertFalse(os.path.exists(public_link))
        self.assertIsNone(reg_values("HKLM", app_id))

    def test_the_interactive_uninstaller_asks_first(self):
        app_id = "Quorix.E2E.Ask.Uninstall"
        dest = os.path.join(self.work, "app")
        self.forget("HKCU", app_id)
        exe = self.make("setup.exe", FILES_V1, ["AppId=" + app_id, "Scope=user", "Title=Asked App"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 0)
        installed = harness.tree_of(dest)
        command = reg_values("HKCU", app_id)["UninstallString"][1]
        with harness.Driver() as d:
            d.ask("start", command)
            d.find("Uninstall")
            self.assertIn("Remove Asked App", d.text(harness.BOX_TEXT))
            d.click(harness.IDNO)
            self.assertEqual(d.wait(), 255)
        self.assertEqual(harness.tree_of(dest), installed)
        self.assertIsNotNone(reg_values("HKCU", app_id))
        with harness.Driver() as d:
            d.ask("start", command)
            d.find("Uninstall")
            d.click(harness.IDYES)
            # The closing box, once the question has gone.
            self.assertTrue(harness.wait_until(lambda: d.try_find("Uninstall", ms=500) is not None and
                                               "was removed" in d.text(harness.BOX_TEXT)))
            self.assertIn("Asked App was removed", d.text(harness.BOX_TEXT))
            d.click(harness.IDOK)
            self.assertEqual(d.wait(), 0)
        # The installation made the folder: nothing of it is left once the uninstaller's copy has run.
        self.assertTrue(harness.wait_until(lambda: not os.path.exists(dest)))
        self.assertIsNone(reg_values("HKCU", app_id))

    def test_switches_choose_the_scope_over_the_script(self):
        for switch, script_scope, root, other in (("/CURRENTUSER", "machine", "HKCU", "HKLM"),
                                                   ("/ALLUSERS", "user", "HKLM", "HKCU")):
            with self.subTest(switch=switch):
                app_id = "Quorix.E2E.Switch" + root
                user_dest = os.path.join(user_profile(), "AppData", "Local", "Programs", app_id)
                machine_dest = drive_c("Program Files", app_id)
                self.forget(root, app_id, user_dest, machine_dest)
                exe = self.make(app_id + ".exe", {"a.txt": b"a"},
                                ["AppId=" + app_id, "Scope=" + script_scope, "Path=" + app_id])
                self.assertEqual(harness.run_module(exe, "-sq", switch), 0)
                self.assertIsNotNone(reg_values(root, app_id))
                self.assertIsNone(reg_values(other, app_id))
                expected = user_dest if root == "HKCU" else machine_dest
                self.assertTrue(os.path.isfile(os.path.join(expected, "a.txt")), expected)
                quiet = reg_values(root, app_id)["QuietUninstallString"][1]
                self.assertEqual(run_command_line(quiet), 0)

    def test_scope_ask_offers_both_and_the_answer_decides(self):
        for answer, root, other in ((harness.IDNO, "HKCU", "HKLM"), (harness.IDYES, "HKLM", "HKCU")):
            with self.subTest(root=root):
                app_id = "Quorix.E2E.Ask" + root
                dest = os.path.join(self.work, "ask-" + root)
                self.forget(root, app_id)
                exe = self.make(app_id + ".exe", {"a.txt": b"a"}, ["AppId=" + app_id, "Scope=ask", "Title=Ask App"])
                with harness.Driver() as d:
                    d.start(exe, "-d" + harness.windows_path(dest))
                    d.find(harness.MAIN)
                    self.assertIn("all users", d.text(harness.BOX_TEXT))
                    d.click(answer)
                    d.find("Ask App")
                    d.click(harness.IDOK)
                    self.assertEqual(d.wait(), 0)
                self.assertIsNotNone(reg_values(root, app_id))
                self.assertIsNone(reg_values(other, app_id))

    def test_a_temporary_installation_is_never_registered(self):
        app_id = "Quorix.E2E.Temp"
        self.forget("HKLM", app_id)
        temp = os.path.join(self.work, "temp")
        os.makedirs(temp)
        exe = self.make("temp.exe", {"a.txt": b"a"}, ["AppId=" + app_id, "TempMode"])
        self.assertEqual(harness.run_module(exe, "-sq", temp=temp), 0)
        self.assertIsNone(reg_values("HKLM", app_id))

    def test_a_record_that_cannot_be_written_fails_the_run_without_an_entry(self):
        app_id = "Quorix.E2E.NoRecord"
        dest = os.path.join(self.work, "app")
        self.forget("HKCU", app_id)
        os.makedirs(os.path.join(dest, "uninstall.dat"))  # a folder where the record would go
        exe = self.make("setup.exe", {"a.txt": b"a"}, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 9)
        self.assertIsNone(reg_values("HKCU", app_id))
        self.assertEqual(sorted(harness.tree_of(dest)), ["a.txt"])  # the files stay, no uninstaller without record

    def test_an_installer_without_the_new_commands_registers_nothing(self):
        dest = os.path.join(self.work, "plain")
        exe = self.make("plain.exe", {"a.txt": b"a"}, ["Title=Plain"])
        self.assertEqual(harness.run_module(exe, "-sq", "/ALLUSERS", "-d" + harness.windows_path(dest)), 0)
        self.assertEqual(sorted(harness.tree_of(dest)), ["a.txt"])

    def test_an_installer_given_the_uninstall_switch_installs_as_before(self):
        # An installer lying beside an uninstall record (a copy kept in the program's folder) is no uninstaller:
        # it removes neither what the record names nor itself.
        victim = os.path.join(self.work, "victim.txt")
        with open(victim, "wb") as f:
            f.write(b"victim")
        st = os.stat(victim)
        mtime = (st.st_mtime_ns + 11644473600 * 10 ** 9) // 100 * 100
        record = sealed_record("QRXSFX-UNINSTALL 1\napp Quorix.E2E.Beside\nscope user\nfile %d %d victim.txt\n"
                               % (st.st_size, mtime))
        with open(os.path.join(self.work, "uninstall.dat"), "wb") as f:
            f.write(record)
        for name, lines in (("plain.exe", ["Title=Plain"]), ("registered.exe", ["AppId=Quorix.E2E.Beside", "Scope=user"])):
            with self.subTest(installer=name):
                self.forget("HKCU", "Quorix.E2E.Beside")
                dest = os.path.join(self.work, "dest-" + name)
                exe = self.make(name, {"a.txt": b"a"}, lines)
                self.assertEqual(harness.run_module(exe, "/UNINSTALL", "-sq", "-d" + harness.windows_path(dest)), 0)
                self.assertEqual(unchanged(os.path.join(dest, "a.txt")), b"a")
                self.assertEqual(unchanged(victim), b"victim")
                self.assertEqual(unchanged(os.path.join(self.work, "uninstall.dat")), record)
                self.assertTrue(os.path.isfile(exe))

    def test_a_record_naming_another_programs_entry_leaves_that_entry(self):
        app_id = "Quorix.E2E.Mine"
        other = "Quorix.E2E.NotMine"  # another program's entry, without InstallLocation
        dest = os.path.join(self.work, "app")
        self.forget("HKCU", app_id)
        self.forget("HKCU", other)
        subprocess.run([harness.WINE, "reg", "add", "HKCU\\" + UNINSTALL_KEY + other, "/v", "DisplayName",
                        "/d", "Not mine", "/f"], capture_output=True, timeout=60, stdin=subprocess.DEVNULL, check=True)
        exe = self.make("setup.exe", {"a.txt": b"a"}, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 0)
        with open(os.path.join(dest, "uninstall.dat"), "wb") as f:
            f.write(sealed_record("QRXSFX-UNINSTALL 1\napp %s\nscope user\n" % other))
        self.assertEqual(harness.run_module(os.path.join(dest, "uninstall.exe"), "/UNINSTALL", "-sq"), 0)
        self.assertEqual(reg_values("HKCU", other), {"DisplayName": ("REG_SZ", "Not mine")})
        self.assertIsNotNone(reg_values("HKCU", app_id))

    def test_an_installation_into_a_short_named_folder_is_uninstalled_with_its_entry(self):
        app_id = "Quorix.E2E.ShortName"
        self.forget("HKCU", app_id)
        dest = os.path.join(self.work, "application folder with a long name")
        os.makedirs(dest)
        listing = subprocess.run([harness.WINE, "cmd", "/c", "dir", "/x", harness.windows_path(self.work)],
                                 capture_output=True, text=True, errors="replace", timeout=60,
                                 stdin=subprocess.DEVNULL).stdout
        short = next(line.split()[-7] for line in listing.splitlines() if line.endswith(" application folder with a long name"))
        exe = self.make("setup.exe", {"a.txt": b"a"}, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(self.work) + "\\" + short), 0)
        quiet = reg_values("HKCU", app_id)["QuietUninstallString"][1]
        self.assertEqual(run_command_line(quiet), 0)
        self.assertFalse(os.path.exists(os.path.join(dest, "a.txt")))
        self.assertIsNone(reg_values("HKCU", app_id))

    def test_a_file_in_use_keeps_the_installation_registered_for_another_uninstall(self):
        app_id = "Quorix.E2E.InUse"
        dest = os.path.join(self.work, "app")
        self.forget("HKCU", app_id)
        exe = self.make("setup.exe", FILES_V1, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 0)
        quiet = reg_values("HKCU", app_id)["QuietUninstallString"][1]
        with harness.Driver() as d:
            d.ask("hold", harness.windows_path(os.path.join(dest, "lib", "core.dll")))
            d.ask("start", quiet)
            self.assertEqual(d.wait(), 1)
            d.ask("release")
        self.assertEqual(sorted(harness.tree_of(dest)), ["lib/core.dll", "uninstall.dat", "uninstall.exe"])
        self.assertIsNotNone(reg_values("HKCU", app_id))
        # Once the file is free, the same command removes the rest.
        self.assertEqual(run_command_line(quiet), 0)
        self.assertTrue(harness.wait_until(lambda: not os.path.exists(dest)))
        self.assertIsNone(reg_values("HKCU", app_id))

    def test_nothing_is_removed_through_a_link_in_the_destination(self):
        # The installed folder moved elsewhere and a link left in its place: the files behind it are
        # exactly as recorded, but they are no longer inside the destination.
        app_id = "Quorix.E2E.Link"
        dest = os.path.join(self.work, "app")
        outside = os.path.join(self.work, "outside")
        self.forget("HKCU", app_id)
        exe = self.make("setup.exe", FILES_V1, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 0)
        os.makedirs(outside)
        os.rename(os.path.join(dest, "lib"), os.path.join(outside, "lib"))
        os.symlink(os.path.join(outside, "lib"), os.path.join(dest, "lib"))
        self.assertEqual(harness.run_module(os.path.join(dest, "uninstall.exe"), "/UNINSTALL", "-sq"), 0)
        self.assertEqual(unchanged(os.path.join(outside, "lib", "core.dll")), FILES_V1["lib/core.dll"])
        self.assertTrue(os.path.islink(os.path.join(dest, "lib")))
        self.assertFalse(os.path.exists(os.path.join(dest, "app.exe")))

    def test_a_damaged_or_hostile_record_removes_nothing(self):
        app_id = "Quorix.E2E.Hostile"
        dest = os.path.join(self.work, "app")
        victim = os.path.join(self.work, "victim.txt")
        self.forget("HKCU", app_id)
        exe = self.make("setup.exe", FILES_V1, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 0)
        with open(os.path.join(dest, "uninstall.dat"), "rb") as f:
            good = f.read()
        installed = harness.tree_of(dest)
        with open(victim, "wb") as f:
            f.write(b"victim")
        st = os.stat(victim)
        size, mtime = st.st_size, (st.st_mtime_ns + 11644473600 * 10 ** 9) // 100 * 100
        head = "QRXSFX-UNINSTALL 1\napp %s\nscope user\n" % app_id
        cases = {
            "missing": None,
            "one byte changed": good.replace(b"app.exe", b"app.exf"),
            "cut short": good[:-5],
            "parent reference": sealed_record(head + "file %d %d ..\\victim.txt\n" % (size, mtime)),
            "absolute path": sealed_record(head + "file %d %d %s\n" % (size, mtime, harness.windows_path(victim))),
            "shortcut outside": sealed_record(head + "shortcut %d %d %s\n" % (size, mtime,
                                                                             harness.windows_path(victim) + ".lnk")),
            "stream": sealed_record(head + "file 1 1 app.exe:x\n"),
        }
        uninstaller = os.path.join(dest, "uninstall.exe")
        for name, record in cases.items():
            with self.subTest(record=name):
                path = os.path.join(dest, "uninstall.dat")
                if record is None:
                    os.remove(path)
                else:
                    with open(path, "wb") as f:
                        f.write(record)
                self.assertNotEqual(harness.run_module(uninstaller, "/UNINSTALL", "-sq"), 0)
                self.assertEqual(unchanged(victim), b"victim")
                self.assertEqual(set(harness.tree_of(dest)) | {"uninstall.dat"}, set(installed) | {"uninstall.dat"})
                self.assertIsNotNone(reg_values("HKCU", app_id))
        # The finishing switch given by hand removes nothing: no uninstaller of this folder is running.
        for pid in ("0", "1R", "x"):
            self.assertNotEqual(harness.run_module(uninstaller, "/UNINSTALL-FINISH=" + pid,
                                                   "-d" + harness.windows_path(dest)), 0)
            self.assertTrue(os.path.isfile(uninstaller))

    def test_a_failed_quiet_uninstall_shows_nothing_and_leaves_its_log(self):
        """At -sq the uninstaller, like the installer, asks nothing and shows no box; without -sl a failure
        leaves %TEMP%\\uninstall.log, which ends with the exit code (with -sl the log given)."""
        app_id = "Quorix.E2E.QuietFailure"
        dest = os.path.join(self.work, "app")
        temp = os.path.join(self.work, "temp")
        os.makedirs(temp)
        self.forget("HKCU", app_id)
        exe = self.make("setup.exe", FILES_V1, ["AppId=" + app_id, "Scope=user"])
        self.assertEqual(harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest)), 0)
        record = os.path.join(dest, "uninstall.dat")
        with open(record, "rb") as f:
            good = f.read()
        installed = set(harness.tree_of(dest))
        uninstaller = os.path.join(dest, "uninstall.exe")
        automatic = os.path.join(temp, "uninstall.log")
        given = os.path.join(self.work, "given.log")
        cases = [("damaged", good.replace(b"app.exe", b"app.exf"), 2, []),
                 ("missing", None, 6, []),
                 ("damaged, -sl", good[:-5], 2, ["-sl" + harness.windows_path(given)])]
        for name, data, code, extra in cases:
            with self.subTest(record=name):
                if data is None:
                    os.remove(record)
                else:
                    with open(record, "wb") as f:
                        f.write(data)
                with harness.Driver() as d:
                    d.use_temp(temp)
                    d.start(uninstaller, "/UNINSTALL", "-sq", *extra)
                    box = d.try_find("*", "#32770", 2000)
                    try:
                        ended = d.wait(60000)
                    except harness.DriverError:
                        d.ask("kill")
                        raise
                self.assertIsNone(box)
                self.assertEqual(ended, code)
                log = given if extra else automatic
                with open(log, "rb") as f:
                    lines = f.read().decode("utf-8").split("\r\n")
                self.assertEqual(lines[-1], "")
                texts = [re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  (.*)", line).group(1)
                         for line in lines[:-1]]
                self.assertRegex(texts[0], r"^Quorix SFX \d+\.\d+\.\d+$")
                self.assertTrue(any("uninstall.dat" in t for t in texts), texts)
                self.assertTrue(texts[-1].startswith("exit code %d: " % code), texts)
                self.assertEqual(sum(t.startswith("exit code") for t in texts), 1, texts)
                self.assertEqual(os.path.exists(automatic), not extra)
                os.remove(log)
                self.assertEqual(set(harness.tree_of(dest)) | {"uninstall.dat"}, installed)  # nothing removed
        with open(record, "wb") as f:
            f.write(good)
        self.assertEqual(harness.run_module(uninstaller, "/UNINSTALL", "-sq", temp=temp), 0)
        self.assertFalse(os.path.exists(automatic))  # a run that succeeded leaves no log


if __name__ == "__main__":
    unittest.main()
