"""qrxsfx build --method lzma: the members are raw LZMA in ZIP method 14 (the
stream ends with its marker, general purpose bit 1), each the smaller of LZMA
and stored; Python's zipfile, 7z and bsdtar read them back byte for byte, the
module's engine extracts the same tree, and the output does not depend on the
number of threads. check warns about members of a method the module cannot
extract."""
import os
import subprocess
import unittest
import zipfile

from test_build import sample_tree
from tool_harness import UNPACK, Scratch, fake_module, read, run_tool, snapshot, write

LZMA = 14


class LzmaBuild(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        self.module = fake_module(self.s("qrxsfx.exe"))
        self.files = sample_tree(self.s("app"))
        write(self.s("app", "big.log"), "".join("%d: state %d\n" % (i, i * 7919 % 97) for i in range(200000)))
        self.files["big.log"] = read(self.s("app", "big.log"))

    def tearDown(self):
        os.chmod(self.s("app", "locked.txt"), 0o644)
        self.s.close()

    def build(self, *args, out="setup.exe", check=0):
        return run_tool("build", "-o", self.s(out), "--module", self.module, "--method", "lzma", *args,
                        self.s("app"), check=check)

    def expected(self, name):
        data = self.files[name]
        return data if isinstance(data, bytes) else data.encode("utf-8")

    def test_independent_readers_and_the_engine_agree_with_the_source(self):
        _, out, _ = self.build()
        self.assertIn("7-Zip and bsdtar (libarchive) read them; Info-ZIP's unzip", out)
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertIsNone(z.testzip())
            infos = {i.filename: i for i in z.infolist()}
            for name in self.files:
                self.assertEqual(z.read(name), self.expected(name), name)
        for name in ("readme.txt", "big.log"):
            self.assertEqual(infos[name].compress_type, LZMA, name)
            self.assertEqual(infos[name].flag_bits & 2, 2, name + ": end marker flag")
            self.assertEqual(infos[name].extract_version, 63, name)
        for name in ("bin/tool.exe", "empty.dat", "locked.txt"):
            self.assertEqual(infos[name].compress_type, zipfile.ZIP_STORED, name + ": no smaller with LZMA")
        self.assertLess(infos["big.log"].compress_size, len(self.files["big.log"]) // 10)
        subprocess.run(["7z", "t", self.s("setup.exe")], check=True, capture_output=True)
        listed = subprocess.run(["bsdtar", "-tf", self.s("setup.exe")], check=True, capture_output=True,
                                text=True).stdout.split()
        self.assertIn("big.log", listed)
        os.makedirs(self.s("bsdtar"))
        subprocess.run(["bsdtar", "-xf", self.s("setup.exe"), "-C", self.s("bsdtar")], check=True)
        self.assertEqual(read(self.s("bsdtar", "big.log")), self.expected("big.log"))
        _, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertIn("all passed", out)
        _, out, _ = run_tool("list", self.s("setup.exe"), check=0)
        self.assertRegex(out, r"LZMA +\S+ \S+ +big\.log")
        subprocess.run([UNPACK, self.s("setup.exe"), "-o" + self.s("out")], check=True)
        os.chmod(self.s("out", "locked.txt"), 0o644)
        os.chmod(self.s("app", "locked.txt"), 0o644)
        self.assertEqual(snapshot(self.s("out")), snapshot(self.s("app")))

    def test_the_same_input_gives_the_same_bytes_whatever_the_threads(self):
        self.build("--threads", "1", out="a.exe")
        self.build("--threads", "12", out="b.exe")
        self.assertEqual(read(self.s("a.exe")), read(self.s("b.exe")))
        self.build("--level", "0", out="fast.exe")
        self.assertNotEqual(read(self.s("a.exe")), read(self.s("fast.exe")))
        subprocess.run([UNPACK, self.s("fast.exe"), "-o" + self.s("fast")], check=True)
        self.assertEqual(read(self.s("fast", "big.log")), self.expected("big.log"))

    def test_encrypted_lzma_members_open_with_the_password(self):
        self.build("--password", "geheim")
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertEqual(z.getinfo("big.log").compress_type, 99, "AES in the headers")
        subprocess.run(["7z", "t", "-pgeheim", self.s("setup.exe")], check=True, capture_output=True)
        subprocess.run([UNPACK, self.s("setup.exe"), "-pgeheim", "-o" + self.s("out")], check=True)
        self.assertEqual(read(self.s("out", "big.log")), self.expected("big.log"))

    def test_method_and_level_are_checked(self):
        cases = [(["--level", "10"], "--level with --method lzma takes a number from 0 (fastest) to 9"),
                 (["--method", "bzip2"], "--method takes deflate or lzma")]
        for args, message in cases:
            _, _, err = self.build(*args, check=2)
            self.assertIn(message, err)
        self.assertFalse(os.path.exists(self.s("setup.exe")))


class CheckMethods(unittest.TestCase):
    def test_a_member_the_module_cannot_extract_is_a_warning(self):
        s = Scratch()
        self.addCleanup(s.close)
        with zipfile.ZipFile(s("archive.zip"), "w") as z:
            z.writestr("ok.txt", "fine", zipfile.ZIP_LZMA)
            z.writestr("packed.bz2.txt", "bzip2 inside", zipfile.ZIP_BZIP2)
        with open(s("setup.exe"), "wb") as out:
            out.write(read(fake_module(s("qrxsfx.exe"))) + read(s("archive.zip")))
        _, out, _ = run_tool("check", s("setup.exe"), check=1)
        self.assertIn("packed.bz2.txt: compression method 12, which the module cannot extract", out)
        self.assertNotIn("ok.txt", out)


if __name__ == "__main__":
    unittest.main()
