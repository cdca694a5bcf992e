"""The distributor's path end to end: installers built by qrxsfx are installed
by the module under Wine, file for file (Deflate and LZMA members, plain and
AES-encrypted); an installer signed after it was
built verifies (osslsigncode and qrxsfx verify) and installs; one signed
before the archive was appended is rejected by qrxsfx verify; and the manual's
CI example runs as it stands."""
import os
import re
import shutil
import subprocess
import unittest
import zipfile

import harness

TOOL = os.path.join(harness.SOURCE, "build", "native", "qrxsfx")
# Modification times given to the source files, to compare with the installed ones.
T1 = 1600000000

FILES = {
    "readme.txt": b"Quorix toolkit sample\r\n" * 300,
    "bin/tool.dat": bytes((i * 7919) % 251 for i in range(200000)),
    "bin/empty.cfg": b"",
    "docs/caf\u00e9 menu.txt": b"accent",
    "docs/\u65e5\u672c/\u8aac\u660e.txt": "テキスト".encode("utf-8"),
}


def write_tree(root):
    for name, data in FILES.items():
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    os.makedirs(os.path.join(root, "empty", "inner"))
    for folder, dirs, names in os.walk(root, topdown=False):
        for name in names + dirs:
            os.utime(os.path.join(folder, name), (T1, T1))


def tree_of(root):
    """Relative path -> (kind, bytes, mtime) for every file and folder."""
    tree = {}
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if os.path.isdir(path):
                tree[rel] = ("D", None, int(os.stat(path).st_mtime))
            else:
                with open(path, "rb") as f:
                    tree[rel] = ("F", f.read(), int(os.stat(path).st_mtime))
    return tree


def tool(*args, expect=0):
    p = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=300,
                       env=dict(os.environ, QRXSFX_MODULE=harness.MODULE))
    if p.returncode != expect:
        raise AssertionError(f"qrxsfx {args} gave {p.returncode}, not {expect}\n{p.stdout}\n{p.stderr}")
    return p


def throwaway_certificate(folder):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=Quorix Test Signer"], check=True, capture_output=True)
    return key, cert


def sign(unsigned, signed, key, cert):
    subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Quorix test",
                    "-in", unsigned, "-out", signed], check=True, capture_output=True)


class Toolkit(unittest.TestCase):
    def setUp(self):
        self.work = harness.scratch_dir("toolkit-" + self._testMethodName)
        self.app = os.path.join(self.work, "app")
        write_tree(self.app)
        self.script = os.path.join(self.work, "setup.txt")
        with open(self.script, "w", encoding="utf-8") as f:
            f.write("Title=Toolkit test\nOverwrite=1\n")

    def install(self, installer, name="dest"):
        dest = os.path.join(self.work, name)
        code = harness.run_module(installer, "-s1", "-d" + harness.windows_path(dest), timeout=120)
        return code, dest

    def test_the_module_installs_what_the_builder_made(self):
        installer = os.path.join(self.work, "setup.exe")
        tool("build", "-o", installer, "--script", self.script, self.app)
        code, dest = self.install(installer)
        self.assertEqual(code, 0)
        self.assertEqual(tree_of(dest), tree_of(self.app))

    def test_the_module_installs_lzma_members_and_their_aes_form(self):
        for name, extra in (("lzma", []), ("lzma_aes", ["--password", "geheim"])):
            with self.subTest(name):
                installer = os.path.join(self.work, name + ".exe")
                tool("build", "-o", installer, "--method", "lzma", "--script", self.script, *extra, self.app)
                with zipfile.ZipFile(installer) as z:
                    info = z.getinfo("readme.txt")
                    self.assertEqual(info.compress_type, 99 if extra else 14)
                password = ["-p" + extra[1]] if extra else []
                dest = os.path.join(self.work, name)
                code = harness.run_module(installer, "-s1", "-d" + harness.windows_path(dest), *password,
                                          timeout=120)
                self.assertEqual(code, 0)
                self.assertEqual(tree_of(dest), tree_of(self.app))

    def test_signed_after_building_verifies_and_installs(self):
        installer, signed = os.path.join(self.work, "setup.exe"), os.path.join(self.work, "signed.exe")
        tool("build", "-o", installer, "--script", self.script, self.app)
        key, cert = throwaway_certificate(self.work)
        sign(installer, signed, key, cert)
        subprocess.run(["osslsigncode", "verify", "-CAfile", cert, signed], check=True, capture_output=True)
        out = tool("verify", signed).stdout
        self.assertIn("signature:", out)
        self.assertIn("all passed", out)
        code, dest = self.install(signed)
        self.assertEqual(code, 0)
        self.assertEqual(tree_of(dest), tree_of(self.app))

    def test_signed_before_appending_is_rejected_with_a_clear_message(self):
        key, cert = throwaway_certificate(self.work)
        signed_module = os.path.join(self.work, "signed-module.exe")
        sign(harness.MODULE, signed_module, key, cert)
        archive = os.path.join(self.work, "app.zip")
        subprocess.run(["zip", "-q", "-r", archive, "."], cwd=self.app, check=True)
        installer = os.path.join(self.work, "setup.exe")
        with open(installer, "wb") as out:
            for part in (signed_module, archive):
                with open(part, "rb") as f:
                    out.write(f.read())
        with zipfile.ZipFile(installer) as z:
            self.assertIsNone(z.testzip(), "ZIP readers take it for a good archive")
        p = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, installer], capture_output=True)
        self.assertNotEqual(p.returncode, 0)
        err = tool("verify", installer, expect=2).stderr
        self.assertIn("signed before the archive was appended", err)
        tool("build", "-o", os.path.join(self.work, "x.exe"), "--module", signed_module, self.app, expect=2)

    def test_language_block_and_preload_list_placed_by_the_builder(self):
        installer = os.path.join(self.work, "setup.exe")
        tool("build", "-o", installer, "--language", os.path.join(harness.SOURCE, "examples", "languages", "german.txt"),
             "--preload", "mpr.dll wintrust.dll", self.app)
        out = tool("verify", installer).stdout
        self.assertIn("preload:     mpr.dll wintrust.dll", out)
        self.assertRegex(out, r"language:    \d+ entries")
        # The module loads the list from the system folder before its own DLL check (which loads sfc_os.dll).
        dest = os.path.join(self.work, "dest")
        code, loads = harness.run_with_load_trace(installer, "-s1", "-d" + harness.windows_path(dest), timeout=120)
        self.assertEqual(code, 0)
        sfc = loads.index("c:\\windows\\system32\\sfc_os.dll")
        self.assertLess(loads.index("c:\\windows\\system32\\mpr.dll"), sfc)
        self.assertLess(loads.index("c:\\windows\\system32\\wintrust.dll"), sfc)
        self.assertEqual(tree_of(dest), tree_of(self.app))
        # And the dialog speaks German.
        with harness.Driver() as d:
            d.start(installer)
            d.find("Quorix selbstentpackendes Archiv")
            self.assertEqual(d.text(harness.IDOK), "Entpacken")
            d.click(harness.IDCANCEL)
            self.assertEqual(d.wait(), 255)

    def test_the_manuals_ci_example_runs_as_it_stands(self):
        with open(os.path.join(harness.SOURCE, "docs", "signing-and-ci.md"), encoding="utf-8") as f:
            manual = f.read()
        block = re.search(r"<!-- ci-example[^>]*-->\n```sh\n(.*?)```", manual, re.S)
        self.assertIsNotNone(block)
        env = dict(os.environ, QRXSFX_MODULE=harness.MODULE,
                   PATH=os.path.dirname(TOOL) + os.pathsep + os.environ["PATH"])
        p = subprocess.run(["bash", "-c", block.group(1)], cwd=self.work, env=env, capture_output=True, text=True,
                           timeout=300)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertIn("setup-signed.exe is ready", p.stdout)
        code, dest = self.install(os.path.join(self.work, "ci-demo", "setup-signed.exe"))
        self.assertEqual(code, 0)
        with open(os.path.join(dest, "docs", "guide.txt"), "rb") as f:
            self.assertEqual(f.read(), b"How to use it\n")


if __name__ == "__main__":
    unittest.main()
