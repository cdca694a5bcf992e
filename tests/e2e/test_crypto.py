"""Encrypted archives in the module under Wine: p7zip's AES members of every
strength and the traditional cipher from p7zip and Info-ZIP, with the password
given as -p; a non-ASCII password goes through the system's ANSI code page
first and UTF-8 second. The archives come from tests/unit/engine/crypto/make_fixtures.py."""
import filecmp
import os
import subprocess
import sys
import unittest

import harness

NON_ASCII = "\u00e4pfel\u20ac"


class EncryptedInstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixtures = harness.scratch_dir("crypto_fixtures")
        script = os.path.join(harness.SOURCE, "tests", "unit", "engine", "crypto", "make_fixtures.py")
        subprocess.run([sys.executable, script, cls.fixtures], check=True)

    def install(self, archive, password, name):
        with open(os.path.join(self.fixtures, archive), "rb") as f:
            exe = harness.make_installer(os.path.join(self.fixtures, name + ".exe"), f.read())
        dest = harness.scratch_dir("crypto_" + name)
        code = harness.run_module(exe, "-s2", "-d" + harness.windows_path(dest), "-p" + password)
        return code, dest

    def test_extracts_every_scheme(self):
        cases = [
            ("aes128.zip", "secret"), ("aes192.zip", "secret"), ("aes256.zip", "secret"),
            ("ae1.zip", "secret"), ("aes256_lzma.zip", "secret"), ("zipcrypto_7z.zip", "secret"), ("zipcrypto_zip.zip", "secret"),
            ("nonascii_cp1252.zip", NON_ASCII), ("nonascii_utf8.zip", NON_ASCII),
        ]
        for archive, password in cases:
            with self.subTest(archive=archive):
                code, dest = self.install(archive, password, archive[:-4])
                self.assertEqual(code, 0)
                self.assertTrue(filecmp.cmp(os.path.join(dest, "plain.bin"),
                                            os.path.join(self.fixtures, "plain.bin"), shallow=False))


if __name__ == "__main__":
    unittest.main()
