"""The module image: its import table and the preload-list field."""
import os
import re
import subprocess
import unittest

import harness

# The only DLLs the loader may bind before the module's own code runs. Everything
# else is imported with delay, after the DLL check has narrowed the search path.
STATIC_IMPORTS = {"kernel32.dll", "msvcrt.dll"}


class ModuleImageTest(unittest.TestCase):
    def test_imports_only_kernel32_and_the_c_run_time(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", harness.MODULE], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("pei-x86-64", dump)
        self.assertRegex(dump, r"Subsystem\s+0+2\s")  # Windows GUI
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertEqual(imported, STATIC_IMPORTS)
        print(f"module {os.path.getsize(harness.MODULE)} bytes, imports {sorted(imported)}")

    def test_preload_list_field_is_present_once(self):
        with open(harness.MODULE, "rb") as f:
            self.assertEqual(f.read().count(b"xlistpos"), 1)


if __name__ == "__main__":
    unittest.main()
