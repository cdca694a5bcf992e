"""qrxsfx build, then verify: what the builder writes is a standard ZIP archive
behind the module (read back by Python's zipfile and 7z), the module's engine
extracts it to the same tree, and the same input always gives the same bytes."""
import os
import random
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

from tool_harness import SOURCE, UNPACK, Scratch, fake_module, read, run_tool, snapshot, write

sys.path.insert(0, os.path.join(SOURCE, "tests", "unit", "engine", "crypto"))
from make_fixtures import made_refusing  # noqa: E402  (the refused wrong passwords include "wrong")

# Times the files get (seconds since 1970), so that extracted times can be compared.
T1, T2 = 1600000000, 1700000000


def sample_tree(root):
    """Nested and empty folders, non-ASCII names, text that deflates, data that
    does not, an empty file and a read-only file."""
    rng = random.Random(5)
    files = {
        "readme.txt": "Read me.\n" * 200,
        "bin/tool.exe": bytes(rng.getrandbits(8) for _ in range(70000)),
        "docs/Überblick.txt": "Ä ö ü ß\n" * 50,
        "docs/日本語/説明.txt": "テキスト\n",
        "docs/emoji 😀.txt": "smile",
        "empty.dat": b"",
        "locked.txt": "read only",
    }
    for name, data in files.items():
        write(os.path.join(root, name), data)
    os.makedirs(os.path.join(root, "empty folder", "also empty"))
    os.chmod(os.path.join(root, "locked.txt"), 0o444)
    for folder, dirs, names in os.walk(root, topdown=False):
        for name in names + dirs:
            os.utime(os.path.join(folder, name), (T1, T1))
    os.utime(os.path.join(root, "readme.txt"), (T2, T2))
    return files


class BuildRoundTrip(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        self.module = fake_module(self.s("qrxsfx.exe"))
        self.files = sample_tree(self.s("app"))

    def tearDown(self):
        os.chmod(self.s("app", "locked.txt"), 0o644)
        self.s.close()

    def build(self, *args, out="setup.exe", check=0, env=None):
        return run_tool("build", "-o", self.s(out), "--module", self.module, *args, check=check, env=env)

    def test_independent_readers_and_the_engine_agree_with_the_source(self):
        self.build(self.s("app"))
        self.assertTrue(read(self.s("setup.exe")).startswith(read(self.module)), "the module comes first, unchanged")
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertIsNone(z.testzip())
            infos = {i.filename: i for i in z.infolist()}
            for name, data in self.files.items():
                expected = data if isinstance(data, bytes) else data.encode("utf-8")
                self.assertEqual(z.read(name), expected, name)
                utf8 = any(ord(c) > 127 for c in name)
                self.assertEqual(bool(infos[name].flag_bits & 0x800), utf8, name)
            self.assertIn("empty folder/also empty/", infos)
            self.assertEqual(infos["readme.txt"].compress_type, zipfile.ZIP_DEFLATED)
            self.assertEqual(infos["bin/tool.exe"].compress_type, zipfile.ZIP_STORED, "random data is stored")
            self.assertEqual(infos["locked.txt"].external_attr & 0x01, 0x01, "read-only attribute")
            self.assertEqual(infos["docs/"].external_attr & 0x10, 0x10, "folder attribute")
            self.assertEqual(sorted(infos), list(infos), "members in sorted order")
        subprocess.run(["7z", "t", self.s("setup.exe")], check=True, capture_output=True)
        code, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertIn("tested 12 of 12 members: all passed", out)
        # The module's engine extracts the same tree, times and empty folders included.
        subprocess.run([UNPACK, self.s("setup.exe"), "-o" + self.s("out")], check=True)
        os.chmod(self.s("out", "locked.txt"), 0o644)
        os.chmod(self.s("app", "locked.txt"), 0o644)
        self.assertEqual(snapshot(self.s("out")), snapshot(self.s("app")))

    def test_the_same_input_gives_the_same_bytes(self):
        self.build(self.s("app"), "--threads", "1", out="a.exe")
        self.build(self.s("app"), "--threads", "16", out="b.exe")
        # A fresh checkout: every file is newer, and SOURCE_DATE_EPOCH sets the clock back.
        shutil.copytree(self.s("app"), self.s("copy"))
        epoch = {"SOURCE_DATE_EPOCH": str(T1)}
        self.build(self.s("app"), out="c.exe", env=epoch)
        self.build(self.s("copy"), out="d.exe", env=epoch)
        self.assertEqual(read(self.s("a.exe")), read(self.s("b.exe")))
        self.assertEqual(read(self.s("c.exe")), read(self.s("d.exe")))
        with zipfile.ZipFile(self.s("c.exe")) as z:
            self.assertEqual(z.getinfo("readme.txt").date_time, (2020, 9, 13, 12, 26, 40), "clamped to the epoch")

    def test_folders_files_and_zip_archives_as_inputs(self):
        with zipfile.ZipFile(self.s("extra.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("extra/from zip.txt", "zipped")
            z.writestr("extra/sub/", "")
        write(self.s("loose.cfg"), "loose")
        self.build(self.s("app"), self.s("extra.zip"), self.s("loose.cfg"))
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            names = z.namelist()
            self.assertEqual(z.read("extra/from zip.txt"), b"zipped")
            self.assertIn("extra/sub/", names)
            self.assertEqual(z.read("loose.cfg"), b"loose")

    def test_the_script_becomes_the_comment_in_code_page_1252(self):
        write(self.s("setup.txt"), "Title=Café € 5\nPath=Demo\n")
        self.build("--script", self.s("setup.txt"), self.s("app"))
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertEqual(z.comment, "Title=Café € 5\nPath=Demo\n".encode("cp1252"))
        _, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertIn("title:       Café € 5", out)

    def test_the_script_goes_into_the_code_page_of_the_windows_it_is_for(self):
        # Hebrew Windows reads the comment in code page 1255; a Hebrew name among the files is found.
        write(self.s("app", "מדריך.txt"), "guide")
        script = "Title=שלום\nPath=Demo\nShortcut=D,מדריך.txt\n"
        write(self.s("he.txt"), script)
        _, _, err = self.build("--script", self.s("he.txt"), self.s("app"), check=2)
        self.assertIn("(U+05E9) has no place in code page 1252", err)
        self.build("--script", self.s("he.txt"), "--code-page", "1255", self.s("app"))
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertEqual(z.comment, script.encode("cp1255"))
        _, out, _ = run_tool("verify", self.s("setup.exe"), "--code-page", "1255", check=0)
        self.assertIn("title:       שלום", out)
        run_tool("check", self.s("setup.exe"), "--code-page", "1255", check=0)
        run_tool("check", self.s("he.txt"), self.s("app"), "--code-page", "1255", check=0)
        _, _, err = self.build("--script", self.s("he.txt"), "--code-page", "65001", self.s("app"), check=2)
        self.assertIn("--code-page takes", err)

    def test_a_script_the_module_cannot_read_is_refused(self):
        write(self.s("bad.txt"), "Title=Łódź\nPath=x\n")
        _, _, err = self.build("--script", self.s("bad.txt"), self.s("app"), check=2)
        self.assertIn("bad.txt:1: error: \"Ł\" (U+0141)", err)
        self.assertIn("\"ź\" (U+017A)", err)
        self.assertFalse(os.path.exists(self.s("setup.exe")))

    def test_script_warnings_are_printed_and_the_build_goes_on(self):
        write(self.s("setup.txt"), "Path=Demo\nOverwrite = 1\nSetup=missing.exe\n")
        _, _, err = self.build("--script", self.s("setup.txt"), self.s("app"))
        self.assertIn("setup.txt:2: warning: spaces around \"=\"", err)
        self.assertIn("setup.txt:3: warning: Setup starts \"missing.exe\", which is not in the archive", err)

    def test_names_windows_cannot_hold_are_refused_and_name_the_file(self):
        # Superscript digits make device names too: the module would install
        # them under another name, so a Setup line naming them starts nothing.
        cases = {"a:b.txt": "Windows does not allow", "con.txt": "device name", "trail.": "ends in a dot",
                 "CaseClash.txt": "as the same name", "COM\u00b9.exe": "device name", "LPT\u00b3.txt": "device name",
                 "lpt\u00b2": "device name"}
        for number, (name, message) in enumerate(cases.items()):
            with self.subTest(name=name):
                folder = self.s(f"bad-{number}")
                write(os.path.join(folder, name), "x")
                if name == "CaseClash.txt":
                    write(os.path.join(folder, "caseclash.TXT"), "y")
                _, _, err = self.build(folder, out="bad.exe", check=2)
                self.assertIn(message, err)
                self.assertFalse(os.path.exists(self.s("bad.exe")))

    def test_the_module_must_be_a_bare_unsigned_64_bit_program(self):
        write(self.s("text.exe"), "not a program")
        signed = fake_module(self.s("signed.exe"), certificate=(4000, 96))
        self.build(self.s("app"), out="first.exe")
        for module, message in [(self.s("text.exe"), "not a 64-bit Windows program"),
                                (signed, "is signed"), (self.s("first.exe"), "already has an archive")]:
            with self.subTest(module=module):
                _, _, err = run_tool("build", "-o", self.s("x.exe"), "--module", module, self.s("app"), check=2)
                self.assertIn(message, err)

    def test_a_password_encrypts_every_file_with_aes_256(self):
        write(self.s("pw"), "s3cret päss\n")
        # Each member's salt is random: built again in the rare case that "wrong"
        # below would pass a member's password verification value.
        made_refusing(self.s("setup.exe"), lambda: self.build("--password-file", self.s("pw"), self.s("app")),
                      "s3cret päss".encode("utf-8"))
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            for info in z.infolist():
                self.assertEqual(bool(info.flag_bits & 1), not info.is_dir(), info.filename)
        # 7z checks the WinZip AES data independently.
        subprocess.run(["7z", "t", "-ps3cret päss", self.s("setup.exe")], check=True, capture_output=True)
        run_tool("verify", self.s("setup.exe"), "--password", "s3cret päss", check=0)
        _, _, err = run_tool("verify", self.s("setup.exe"), check=2)
        self.assertIn("give --password", err)
        _, _, err = run_tool("verify", self.s("setup.exe"), "--password", "wrong", check=2)
        self.assertIn("wrong password: 7 of 7 encrypted members", err)
        subprocess.run([UNPACK, self.s("setup.exe"), "-ps3cret päss", "-o" + self.s("out")], check=True)
        self.assertEqual(read(self.s("out", "docs", "Überblick.txt")), ("Ä ö ü ß\n" * 50).encode("utf-8"))

    def test_language_block_and_preload_list_go_between_module_and_archive(self):
        write(self.s("de.txt"), "IDS_ERROR Fehler\n:DIALOG STARTDLG\nIDOK Entpacken\n")
        self.build("--language", self.s("de.txt"), "--preload", "mpr.dll \"my lib.dll\"", self.s("app"))
        _, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertIn("language:    2 entries", out)
        self.assertIn("IDOK Entpacken", out)
        self.assertIn("preload:     mpr.dll my lib.dll", out)
        data = read(self.s("setup.exe"))
        field = int(data[1024:1032].rstrip(b"\0"))
        self.assertEqual(data[field:field + 8], "mpr.dll ".encode("utf-16-le")[:8])
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertLess(field, min(i.header_offset for i in z.infolist()), "the list lies in front of the archive")

    def test_a_file_holding_the_language_marker_is_not_taken_for_a_language_block(self):
        write(self.s("app", "notes.txt"), "***messages**\nIDOK Hijacked\n")
        self.build("--level", "0", self.s("app"))
        self.assertIn(b"***messages**", read(self.s("setup.exe")))
        _, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertNotIn("language:", out)

    def test_preload_names_and_modules_that_cannot_take_them_are_refused(self):
        _, _, err = self.build("--preload", "..\\evil.dll", self.s("app"), check=2)
        self.assertIn("bare DLL names", err)
        bare = fake_module(self.s("old.exe"), preload_field=False)
        _, _, err = run_tool("build", "-o", self.s("x.exe"), "--module", bare, "--preload", "mpr.dll", self.s("app"),
                             check=2)
        self.assertIn("no unused preload-list field", err)

    def test_verify_checks_where_a_signature_lies(self):
        write(self.s("setup.txt"), "Title=Signed\n")
        self.build("--script", self.s("setup.txt"), self.s("app"))
        unsigned = read(self.s("setup.exe"))

        def signed(offset, blob, tail=b"", size=None):
            """The installer with its certificate table entry pointing at `offset`, `blob` appended."""
            data = bytearray(unsigned + blob + tail)
            struct.pack_into("<II", data, 64 + 24 + 112 + 32, offset, len(blob) if size is None else size)
            write(self.s("signed.exe"), bytes(data))
            return self.s("signed.exe")

        after = len(unsigned)
        _, out, _ = run_tool("verify", signed(after, b"\0" * 1500), check=0)
        self.assertIn("signature:   1500 bytes", out)
        _, _, err = run_tool("verify", signed(after, b"\0" * 1500, b"appended later"), check=1)
        self.assertIn("14 bytes follow the signature", err)
        # Signed before the archive was appended: the table lies inside the module.
        _, _, err = run_tool("verify", signed(2048, b"\0" * 100), check=2)
        self.assertIn("signed before the archive was appended", err)
        # The script is looked for before the signature, however large it is.
        _, out, _ = run_tool("verify", signed(after, b"\0" * 70000), check=0)
        self.assertIn("Title=Signed", out)
        # A second archive hidden in the table, claiming to be the last of a
        # split set, names nothing: the signed one is verified.
        hidden = bytearray(unsigned[unsigned.rindex(b"PK\x05\x06"):])
        struct.pack_into("<H", hidden, 4, 1)
        _, out, _ = run_tool("verify", signed(after, b"\0" * 64 + bytes(hidden)), check=0)
        self.assertIn("Title=Signed", out)
        # A table that lies about its place or size: past the end of the file,
        # or beginning inside the script, which the module then reads cut.
        for offset, size in ((after + 1000, 100), (after, 5000)):
            _, _, err = run_tool("verify", signed(offset, b"\0" * 100, size=size), check=2)
            self.assertIn("reaches past the end of the file", err)
        _, _, err = run_tool("verify", signed(after - 5, b"", size=5), check=2)
        self.assertIn("begins inside the archive comment", err)
        _, out, _ = run_tool("verify", signed(after, b"", size=0), check=0)
        self.assertIn("Title=Signed", out)

    def test_verify_and_list_name_a_damaged_member(self):
        self.build(self.s("app"))
        data = bytearray(read(self.s("setup.exe")))
        at = data.find(b"Read me.\n" * 3)  # readme.txt is deflated, so its text is not in the file...
        self.assertEqual(at, -1)
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            info = z.getinfo("locked.txt")  # ...but the short stored one is
        start = data.find(b"read only", info.header_offset)
        data[start] ^= 0x20
        write(self.s("setup.exe"), bytes(data))
        _, _, err = run_tool("verify", self.s("setup.exe"), check=2)
        self.assertIn("Checksum error in locked.txt", err)
        self.assertIn("exit code 3", err)
        _, out, _ = run_tool("list", self.s("setup.exe"), check=0)
        self.assertIn("locked.txt", out)
        self.assertIn("12 members", out)


if __name__ == "__main__":
    unittest.main()
