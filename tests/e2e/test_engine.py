"""The engine under Wine: qrx-unpack.exe (the Windows build of the engine's
command-line harness, which calls RunEngine) extracts the archives that
tests/engine/make_archives.py makes with Python's zipfile, Info-ZIP zip, 7z,
bsdtar and a raw writer; the trees must match byte for byte, with the
expected modification times, and nothing may appear outside the destination.
Its exit code is the module's for the same archive (the case's module_exit),
not RunEngine's mapped result."""
import os
import subprocess
import sys
import unittest

import harness

UNPACK = os.path.join(harness.BUILD, "qrx-unpack.exe")
GENERATOR = os.path.join(harness.SOURCE, "tests", "engine", "make_archives.py")


def read_case(folder):
    case = {"module_exit": 0, "archive": "archive", "mtimes": {}}
    with open(os.path.join(folder, "case.txt"), encoding="utf-8") as f:
        for line in f:
            key, _, rest = line.rstrip("\n").partition(" ")
            if key == "module_exit":
                case["module_exit"] = int(rest)
            elif key == "archive":
                case["archive"] = rest
            elif key == "mtime":
                seconds, _, rel = rest.partition(" ")
                case["mtimes"][rel] = int(seconds)
    return case


def snapshot(root):
    tree = {}
    for dirpath, dirs, files in os.walk(root):
        for d in dirs:
            tree[os.path.relpath(os.path.join(dirpath, d), root)] = None
        for n in files:
            with open(os.path.join(dirpath, n), "rb") as f:
                tree[os.path.relpath(os.path.join(dirpath, n), root)] = f.read()
    return tree


class EngineUnderWineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = harness.scratch_dir("engine-archives")
        subprocess.run([sys.executable, GENERATOR, cls.fixtures], check=True)

    def run_case(self, name):
        folder = os.path.join(self.fixtures, name)
        case = read_case(folder)
        out = os.path.join(folder, "out")
        before = {k: v for k, v in snapshot(folder).items() if not k.startswith("out")}
        code = harness.run_module(UNPACK, harness.windows_path(os.path.join(folder, case["archive"])),
                                  "-o" + harness.windows_path(out), timeout=120)
        expected = snapshot(os.path.join(folder, "expected"))
        self.assertEqual(code, case["module_exit"])
        self.assertEqual(snapshot(out), expected)
        for rel, seconds in case["mtimes"].items():
            self.assertEqual(int(os.stat(os.path.join(out, rel)).st_mtime), seconds, rel)
        after = {k: v for k, v in snapshot(folder).items() if not k.startswith("out")}
        self.assertEqual(after, before)

    def test_every_case(self):
        names = sorted(os.listdir(self.fixtures))
        self.assertGreaterEqual(len(names), 20)
        for name in names:
            with self.subTest(name):
                self.run_case(name)


if __name__ == "__main__":
    unittest.main()
