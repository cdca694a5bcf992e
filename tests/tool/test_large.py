"""ZIP64 only where it is needed: a file over 4 GiB (sparse, so it costs no
disk) and more than 65,535 members, each checked by an independent reader and
by the module's engine."""
import os
import struct
import subprocess
import unittest
import zipfile

from tool_harness import Scratch, fake_module, read, run_tool, write

ZIP64_END = b"PK\x06\x06"
ZIP64_LOCATOR = b"PK\x06\x07"


def end_record(path):
    """The classic end record's entry count, directory size and offset."""
    data = read(path)
    at = data.rfind(b"PK\x05\x06")
    _, _, _, _, total, size, offset, _ = struct.unpack("<IHHHHIIH", data[at:at + 22])
    return data, total, size, offset


class Zip64WhenNeeded(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        self.module = fake_module(self.s("qrxsfx.exe"))

    def tearDown(self):
        self.s.close()

    def test_a_file_over_4_gib_gets_zip64_sizes(self):
        size = 4 * 1024 ** 3 + 5 * 1024 ** 2 + 77
        os.makedirs(self.s("big"))
        with open(self.s("big", "huge.bin"), "wb") as f:
            f.truncate(size)
            f.seek(12345)
            f.write(b"head data " * 100)
            f.seek(size - 5000)
            f.write(b"tail data " * 100)
        write(self.s("big", "small.txt"), "small")
        run_tool("build", "-o", self.s("setup.exe"), "--module", self.module, self.s("big"), check=0)
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            info = z.getinfo("huge.bin")
            self.assertEqual(info.file_size, size)
            self.assertLess(info.compress_size, 0xFFFFFFFF)
            self.assertEqual(z.read("small.txt"), b"small")
        data, total, _, _ = end_record(self.s("setup.exe"))
        self.assertEqual(total, 2)
        self.assertNotIn(ZIP64_END, data, "two entries and small offsets need no ZIP64 end record")
        # Independent check of the whole 4 GiB stream, then the module's engine.
        subprocess.run(["7z", "t", self.s("setup.exe")], check=True, capture_output=True)
        _, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertIn("tested 2 of 2 members: all passed", out)
        self.assertIn("ZIP64", out)

    def test_more_than_65535_members_get_zip64_counts(self):
        count = 70000
        for d in range(70):
            folder = self.s("many", f"d{d:02}")
            os.makedirs(folder)
            for i in range(count // 70):
                with open(os.path.join(folder, f"f{i:04}.txt"), "w") as f:
                    f.write(f"file {d} {i}\n")
        run_tool("build", "-o", self.s("setup.exe"), "--module", self.module, self.s("many"), check=0)
        data, total, size, offset = end_record(self.s("setup.exe"))
        self.assertEqual(total, 0xFFFF, "the count is taken from the ZIP64 end record")
        self.assertLess(size, 0xFFFFFFFF)
        self.assertLess(offset, 0xFFFFFFFF)
        self.assertIn(ZIP64_END, data)
        self.assertIn(ZIP64_LOCATOR, data)
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            self.assertEqual(len(z.infolist()), count + 70)
            self.assertEqual(z.read("d69/f0999.txt"), b"file 69 999\n")
        _, out, _ = run_tool("verify", self.s("setup.exe"), check=0)
        self.assertIn(f"tested {count + 70} of {count + 70} members: all passed", out)


if __name__ == "__main__":
    unittest.main()
