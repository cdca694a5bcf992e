"""Hostile input through the real module under Wine: a signed installer whose
certificate table (which the signature does not cover) names other volumes;
a bare module whose appended archive holds a language block in a member's
data; a folder link planted in the destination; a member nested 16,000 folders deep; Shortcut subfolders that climb out of the shell folders; Setup,
Presetup and Shortcut targets longer than the shell takes. Every run is
unattended and ends by itself."""
import glob
import os
import struct
import sys
import unittest
import zipfile

import harness

sys.path.insert(0, os.path.join(harness.SOURCE, "tests", "engine"))
from make_archives import same_crc  # noqa: E402
from test_unattended import log_lines  # noqa: E402

GENUINE = b"genuine program, version 1.0"


def certificate_entry(image):
    """File offset of the certificate table's entry in a PE32+ image's data directories."""
    pe = struct.unpack_from("<I", image, 60)[0]
    return pe + 24 + 112 + 4 * 8


class SignedPayloadTest(unittest.TestCase):
    def test_volumes_named_inside_the_certificate_table_are_never_read(self):
        work = harness.scratch_dir("hostile-signed-volumes")
        archive = harness.zip_bytes({"app.exe": GENUINE, "readme.txt": b"signed"}, compression=zipfile.ZIP_STORED)
        with open(harness.MODULE, "rb") as f:
            image = bytearray(f.read())
        certificates = len(image) + len(archive)
        table = b"\x30\x82" + bytes(510)
        # A copy of the end record claiming to be the last of two volumes, with
        # offsets that lead to the signed central directory.
        entries, _, cd_offset = struct.unpack_from("<HII", archive, len(archive) - 22 + 10)
        hidden_at = certificates + len(table)
        hidden = struct.pack("<IHHHHIIH", 0x06054B50, 1, 0, entries, entries,
                             hidden_at - (len(image) + cd_offset), len(image) + cd_offset, 0)
        struct.pack_into("<II", image, certificate_entry(image), certificates, len(table) + len(hidden))
        exe = os.path.join(work, "setup.exe")
        with open(exe, "wb") as f:
            f.write(bytes(image) + archive + table + hidden)
        swapped = same_crc(b"swapped program, version 6.6", zipfile.crc32(GENUINE))
        for volume in ("setup.z01", "setup.zip"):
            with open(os.path.join(work, volume), "wb") as f:
                f.write(archive.replace(GENUINE, swapped))
        dest = os.path.join(work, "out")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest))
        self.assertEqual(code, 0)
        self.assertEqual(harness.tree_of(dest), {"app.exe": GENUINE, "readme.txt": b"signed"})


class ArchiveDataIsNoLanguageBlockTest(unittest.TestCase):
    def test_a_member_holding_a_block_changes_no_text(self):
        block = "IDS_EXTRFILESTO HIJACKED-BY-ARCHIVE-DATA\r\n"
        forms = {"utf16": harness.language_block(block),
                 "bytes": (harness.MARKER.decode() + "\r\n" + block).encode("ascii") + b"\0"}
        for form, data in forms.items():
            with self.subTest(form):
                work = harness.scratch_dir("hostile-language-" + form)
                archive = harness.zip_bytes({"notes.bin": data, "a.txt": b"A"}, compression=zipfile.ZIP_STORED)
                exe = harness.make_installer(os.path.join(work, "setup.exe"), archive)
                log = os.path.join(work, "run.log")
                dest = os.path.join(work, "out")
                code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest),
                                          "-sl" + harness.windows_path(log))
                self.assertEqual(code, 0)
                lines = log_lines(log)
                self.assertTrue(lines[0].startswith("Extracting files to "), lines[0])
                self.assertNotIn("HIJACKED", "\n".join(lines))
                self.assertEqual(harness.tree_of(dest)["notes.bin"], data)

    def test_a_block_between_module_and_archive_still_counts(self):
        work = harness.scratch_dir("hostile-language-placed")
        archive = harness.zip_bytes({"a.txt": b"A"}, compression=zipfile.ZIP_STORED)
        exe = harness.make_localised_installer(os.path.join(work, "setup.exe"), archive,
                                               "IDS_EXTRFILESTO Entpacke nach %s\r\n")
        log = os.path.join(work, "run.log")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(os.path.join(work, "out")),
                                  "-sl" + harness.windows_path(log))
        self.assertEqual(code, 0)
        self.assertTrue(log_lines(log)[0].startswith("Entpacke nach "))


    def test_a_block_in_the_certificate_table_changes_no_text(self):
        """Signed before the archive was appended: no archive lies before the
        table, which the signature leaves out, so a block added there is no
        installer's text either."""
        work = harness.scratch_dir("hostile-language-signature")
        with open(harness.MODULE, "rb") as f:
            image = bytearray(f.read())
        archive = harness.zip_bytes({"a.txt": b"A"}, compression=zipfile.ZIP_STORED)
        block = harness.language_block("IDS_ARCBROKEN HIJACKED-BY-SIGNATURE\r\n"
                                       "IDS_EXTRFILESTO HIJACKED-BY-SIGNATURE %s\r\n")
        struct.pack_into("<II", image, certificate_entry(image), len(image), len(archive) + len(block))
        exe = os.path.join(work, "setup.exe")
        with open(exe, "wb") as f:
            f.write(bytes(image) + archive + block)
        log = os.path.join(work, "run.log")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(os.path.join(work, "out")),
                                  "-sl" + harness.windows_path(log))
        self.assertEqual(code, 3)
        lines = log_lines(log)
        self.assertIn("The archive is corrupt", lines)
        self.assertNotIn("HIJACKED", "\n".join(lines))


def unattended(name, script, files=None):
    """Installs an archive of `files` with `script` as its comment: (exit code, log lines, work folder)."""
    work = harness.scratch_dir("hostile-" + name)
    archive = harness.zip_bytes(files or {"app.exe": b"MZ app"}, script.encode("cp1252"))
    exe = harness.make_installer(os.path.join(work, "setup.exe"), archive)
    log = os.path.join(work, "run.log")
    code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(os.path.join(work, "out")),
                              "-sl" + harness.windows_path(log), timeout=60)
    return code, log_lines(log), work


class LinkInTheDestinationTest(unittest.TestCase):
    def test_a_folder_link_planted_in_the_destination_is_not_followed(self):
        """Wine makes a reparse point (FILE_ATTRIBUTE_REPARSE_POINT) of a Unix symbolic link to a
        folder; one to a file it shows as a plain file, so file links are tested natively."""
        work = harness.scratch_dir("hostile-link")
        outside = os.path.join(work, "outside")
        dest = os.path.join(work, "out")
        os.makedirs(outside)
        os.makedirs(dest)
        os.symlink(outside, os.path.join(dest, "sub"))
        archive = harness.zip_bytes({"sub/x.txt": b"through", "sub/inner/y.txt": b"deeper", "a.txt": b"A"})
        exe = harness.make_installer(os.path.join(work, "setup.exe"), archive)
        log = os.path.join(work, "run.log")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest),
                                  "-sl" + harness.windows_path(log), timeout=60)
        self.assertEqual(code, 9)
        self.assertEqual(os.listdir(outside), [])
        self.assertTrue(os.path.islink(os.path.join(dest, "sub")))
        with open(os.path.join(dest, "a.txt"), "rb") as f:
            self.assertEqual(f.read(), b"A")
        lines = log_lines(log)
        self.assertIn("Cannot create sub\\x.txt", lines)
        named = [line for line in lines if line.endswith(" is a link to another place: nothing is extracted through it")]
        self.assertEqual(len(named), 2, lines)
        self.assertEqual(named[0], harness.windows_path(os.path.join(dest, "sub")) +
                         " is a link to another place: nothing is extracted through it")


class DeepNestingTest(unittest.TestCase):
    def test_sixteen_thousand_levels_fail_at_once(self):
        """One member "d/" x 16,000 (an 85 KB archive): refused before any folder is made."""
        work = harness.scratch_dir("hostile-deep")
        path = os.path.join(work, "deep.zip")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("d/" * 16000, b"")
            z.writestr("ok.txt", b"fine")
        with open(path, "rb") as f:
            exe = harness.make_installer(os.path.join(work, "setup.exe"), f.read())
        dest = os.path.join(work, "out")
        log = os.path.join(work, "run.log")
        code = harness.run_module(exe, "-sq", "-d" + harness.windows_path(dest), "-sl" + harness.windows_path(log),
                                  timeout=60)
        self.assertEqual(code, 9)
        self.assertEqual(harness.tree_of(dest), {"ok.txt": b"fine"})
        self.assertTrue(any(line.startswith("Cannot create d\\d\\d") for line in log_lines(log)))


class ShortcutSubfolderTest(unittest.TestCase):
    def test_subfolders_leading_out_of_the_shell_folders_make_nothing(self):
        desktop, startup = harness.user_folder("desktop"), harness.user_folder("startup")
        drive_c = os.path.join(harness.wine_prefix(), "drive_c")
        roaming = os.path.dirname(os.path.dirname(os.path.dirname(harness.user_folder("programs"))))
        planted = [os.path.join(drive_c, "qrx_sc_escape"), os.path.join(roaming, "Microsoft", "Startup")]
        for folder in planted:
            if os.path.exists(folder):
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
        good = os.path.join(desktop, "Tools", "good.lnk")
        if os.path.exists(good):
            os.remove(good)
        script = ("Shortcut=D,app.exe,..\\..\\..\\..\\..\\..\\qrx_sc_escape,desc,evil\r\n"
                  "Shortcut=T,app.exe /x,..\\..\\..\\..\\Startup\r\n"
                  "Shortcut=D,app.exe,Tools,desc,good\r\n")
        code, lines, _ = unattended("shortcut-subfolder", script)
        self.assertEqual(code, 0)  # the run goes on
        refused = [line for line in lines if line.startswith("Cannot create ")]
        self.assertEqual(len(refused), 2, lines)
        self.assertTrue(refused[0].endswith("qrx_sc_escape\\evil.lnk"), refused[0])
        self.assertTrue(refused[1].endswith("..\\Startup\\x.lnk"), refused[1])  # "/" ends a name too
        for folder in planted:
            self.assertEqual(glob.glob(os.path.join(folder, "*.lnk")), [], folder)
        self.assertTrue(os.path.isfile(good))
        self.assertFalse(os.path.exists(os.path.join(startup, "x.lnk")))
        os.remove(good)


class OverlongTargetTest(unittest.TestCase):
    def test_programs_and_shortcut_targets_the_shell_cannot_take_are_refused(self):
        for units in (2000, 20000):
            with self.subTest(units=units):
                name = "a" * units + ".exe"
                script = f"Presetup={name}\r\nSetup={name} /s\r\nShortcut=D,{name},,,long\r\n"
                code, lines, _ = unattended(f"overlong-{units}", script)
                self.assertEqual(code, 0)
                self.assertEqual(len([line for line in lines if line.startswith("Cannot open aaaa")]), 2, lines)
                self.assertEqual(len([line for line in lines if line.startswith("Cannot create ")]), 1, lines)
                limits = [line for line in lines if line.startswith("Total path and file name length")]
                self.assertEqual(len(limits), 3)
                self.assertIn("259", limits[0])
                self.assertTrue(all(len(line) < 400 for line in lines))
                self.assertFalse(os.path.exists(os.path.join(harness.user_folder("desktop"), "long.lnk")))


if __name__ == "__main__":
    unittest.main()
