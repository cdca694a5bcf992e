"""verify, list and check on hostile installers: every archive the engine's
case maker writes (behind a module where it is not an installer already), a
sample of the engine fuzz target's seeds, and records that claim offsets near
2^63 or hold names nested thousands of folders deep. Each run ends with exit
code 0, 1 or 2 and says why in words when it is 2: never a crash, an abort or
a sanitizer report, within a time limit and (outside the sanitizer build,
whose shadow memory needs the room) an address-space limit far below what
the claims would take. Runs in the sanitizer build too."""
import concurrent.futures
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

from tool_harness import SOURCE, TOOL, fake_module

SANITIZED = os.environ.get("QRX_SANITIZED", "OFF") in ("ON", "1", "TRUE")
ADDRESS_SPACE = 1 << 30  # bytes a run may map outside the sanitizer build
CORPUS_SAMPLE = 8        # every 8th seed of the engine's corpus


def limited():
    if not SANITIZED:
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def zip64_installer(module, local_offset, directory_offset=None):
    """One stored member whose ZIP64 fields claim `local_offset` for its local
    header and, when given, `directory_offset` for the central directory."""
    name, data = b"a.txt", b"hello"
    crc = zlib.crc32(data)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0x21, crc, 5, 5, len(name), 0) + name + data
    extra = struct.pack("<HHQ", 1, 8, local_offset)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0x21, crc, 5, 5, len(name), len(extra),
                          0, 0, 0, 0, 0xFFFFFFFF) + name + extra
    directory_at = len(module) + len(local)
    record_at = directory_at + len(central)
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(central),
                         directory_at if directory_offset is None else directory_offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, record_at, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), 0xFFFFFFFF, 0)
    return module + local + central + record + locator + end


def deep_names_installer(module, depth=30000, members=2):
    """Members whose names nest `depth` folders deep ("a/a/.../fN"), each its
    own stored member, with a script whose Setup and Shortcut lines make check
    look names up among them."""
    records, central = b"", b""
    for i in range(members):
        name = b"a/" * depth + b"f%d" % i
        offset = len(module) + len(records)
        records += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name), 0) + name
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name), 0, 0, 0,
                               0, 0, offset) + name
    script = b"Setup=a\\a\\missing.exe\r\nShortcut=D,a\\a\\gone.exe\r\n"
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, members, members, len(central), len(module) + len(records),
                      len(script)) + script
    return module + records + central + end


class HostileInstallers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="qrxsfx-hostile-")
        with open(fake_module(os.path.join(cls.work, "module.exe")), "rb") as f:
            cls.module = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def installer(self, name, data):
        path = os.path.join(self.work, name)
        if not data.startswith(b"MZ"):
            data = self.module + data
        with open(path, "wb") as f:
            f.write(data)
        return path

    def installers(self):
        made = os.path.join(self.work, "made")
        subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "engine", "make_archives.py"), made],
                       check=True, capture_output=True, timeout=600)
        paths = []
        for case in sorted(os.listdir(made)):
            archive = "archive"
            with open(os.path.join(made, case, "case.txt"), encoding="utf-8") as f:
                for line in f:
                    if line.startswith("archive "):
                        archive = line.split(" ", 1)[1].strip()
            source = os.path.join(made, case, archive)
            if os.path.isfile(source):
                with open(source, "rb") as f:
                    paths.append(self.installer("made-" + case + ".exe", f.read()))
        corpus = os.path.join(SOURCE, "fuzz", "engine", "corpus")
        for seed in sorted(os.listdir(corpus))[::CORPUS_SAMPLE]:
            with open(os.path.join(corpus, seed), "rb") as f:
                paths.append(self.installer("seed-" + seed + ".exe", f.read()))
        near = 1 << 63
        for name, local, directory in (("local-near-2-63", near - 16, None), ("local-past-2-63", near + 16, None),
                                       ("local-wraps", (1 << 64) - 16, None), ("directory-near-2-63", 4096, near - 100),
                                       ("directory-wraps", 4096, (1 << 64) - 100)):
            paths.append(self.installer(name + ".exe", zip64_installer(self.module, local, directory)))
        paths.append(self.installer("deep-names.exe", deep_names_installer(self.module)))
        return paths

    def run_tool(self, command, path):
        p = subprocess.run([TOOL, command, path], capture_output=True, timeout=120, preexec_fn=limited)
        return command, path, p.returncode, p.stderr.decode("utf-8", "replace")

    def test_verify_list_and_check_end_cleanly(self):
        jobs = [(command, path) for path in self.installers() for command in ("verify", "list", "check")]
        self.assertGreater(len(jobs), 300)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda job: self.run_tool(*job), jobs))
        for command, path, code, err in results:
            with self.subTest(command=command, installer=os.path.basename(path)):
                self.assertIn(code, (0, 1, 2), err[-2000:])
                self.assertNotIn("Sanitizer", err)
                self.assertNotIn("runtime error", err)
                if code == 2:
                    self.assertIn(os.path.basename(path), err)  # says which file and why


if __name__ == "__main__":
    unittest.main()
