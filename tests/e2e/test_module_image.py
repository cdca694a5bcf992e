"""The module image names only Windows system DLLs in its import table."""
import os
import re
import subprocess
import unittest

import harness

# DLLs every Windows installation has in its system folder.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "gdi32.dll", "gdiplus.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll",
    "version.dll", "windowscodecs.dll",
}


class ModuleImageTest(unittest.TestCase):
    def test_imports_only_system_dlls(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", harness.MODULE], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("pei-x86-64", dump)
        self.assertRegex(dump, r"Subsystem\s+0+2\s")  # Windows GUI
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertIn("kernel32.dll", imported)
        self.assertEqual(imported - SYSTEM_DLLS, set())
        print(f"module {os.path.getsize(harness.MODULE)} bytes, imports {sorted(imported)}")


if __name__ == "__main__":
    unittest.main()
