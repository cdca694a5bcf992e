"""The DLL check at start-up: planted DLLs beside the module, and the preload list."""
import os
import shutil
import subprocess
import unittest

import harness

JUNK = b"this is not a dll...."  # 21 bytes
PLAIN_DLL = os.path.join(harness.BUILD, "qrx-plain-dll.dll")  # a DLL that does nothing (tests/dll)


def installer(name, files=None, module=harness.MODULE):
    work = harness.scratch_dir("dll-" + name)
    archive = harness.zip_bytes(files or {"a.txt": b"hello"})
    return work, harness.make_installer(os.path.join(work, "setup.exe"), archive, module)


def plant(folder, *names):
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(JUNK)


class PlantedDllTest(unittest.TestCase):
    def test_planted_dxgidebug_stops_the_run_with_the_warning(self):
        work, exe = installer("dxgidebug")
        plant(work, "DXGIDebug.dll")
        dest = os.path.join(work, "out")
        with harness.Driver() as d:
            d.start(exe, "-s1", "-d" + harness.windows_path(dest))
            d.find("Security warning")
            self.assertEqual(d.text(harness.BOX_TEXT).replace("\r", ""),
                             f"Please remove DXGIDebug.dll from folder {harness.windows_path(work)}. "
                             "It is unsecure to run setup.exe until it is done.")
            d.click(harness.IDOK)
            # Refused, so not a success for whoever started it.
            self.assertEqual(d.wait(), 2)
        self.assertFalse(os.path.exists(dest))

    def test_planted_copies_of_loaded_system_dlls_are_harmless(self):
        # version.dll is imported by DLLs the module uses; the system copy is loaded first, so
        # the junk beside the module is never read. lpk.dll is only checked without default
        # DLL directories.
        work, exe = installer("harmless")
        plant(work, "version.dll", "UXTheme.dll", "lpk.dll")
        dest = os.path.join(work, "out")
        code, dlls = harness.run_with_load_trace(exe, "-s1", "-d" + harness.windows_path(dest))
        self.assertEqual(code, 0)
        with open(os.path.join(dest, "a.txt"), "rb") as f:
            self.assertEqual(f.read(), b"hello")
        self.assertIn("c:\\windows\\system32\\version.dll", dlls)
        self.assertFalse([p for p in dlls if p.startswith(harness.windows_path(work).lower() + "\\")])
        # Only kernel32 and the C run time (with what they import) come before the check's own
        # first load: no other DLL could have been taken from the module's folder.
        first_ours = dlls.index("c:\\windows\\system32\\version.dll")
        base = {"c:\\windows\\system32\\" + name for name in
                ("ntdll.dll", "kernelbase.dll", "kernel32.dll", "msvcrt.dll", "ucrtbase.dll")}
        self.assertLessEqual(set(dlls[:first_ours]), base)


    def test_before_version_6_a_planted_version_dll_stops_the_run_on_the_console(self):
        # Wine reports the version set for the program's name; below 6.0 the system copies do
        # not make a name safe, and the warning goes to a console for ten seconds.
        work, exe = installer("old-system")
        old = os.path.join(work, "setup-old-system.exe")
        os.replace(exe, old)
        plant(work, "version.dll")
        key = "HKCU\\Software\\Wine\\AppDefaults\\setup-old-system.exe"
        subprocess.run([harness.WINE, "reg", "add", key, "/v", "Version", "/d", "winxp64", "/f"],
                       check=True, capture_output=True, timeout=60)
        try:
            dest = os.path.join(work, "out")
            self.assertEqual(harness.run_module(old, "-s1", "-d" + harness.windows_path(dest)), 2)
            self.assertFalse(os.path.exists(dest))
        finally:
            subprocess.run([harness.WINE, "reg", "delete", key, "/f"], capture_output=True, timeout=60)


class PreloadListTest(unittest.TestCase):
    def patched_module(self, work, names_text):
        """A module copy whose preload-list field points at a list placed right after the image."""
        with open(harness.MODULE, "rb") as f:
            image = bytearray(f.read())
        self.assertEqual(image.count(b"xlistpos"), 1)
        field = image.index(b"xlistpos")
        offset = len(image)
        image[field:field + 8] = str(offset).encode().ljust(8, b"\0")
        image += names_text.encode("utf-16-le") + b"\0\0"
        path = os.path.join(work, "patched.exe")
        with open(path, "wb") as f:
            f.write(image)
        return path

    def test_listed_dlls_are_loaded_from_the_system_folder_before_anything_else(self):
        work = harness.scratch_dir("dll-preload")
        absolute = os.path.join(work, "evilabs.dll")
        module = self.patched_module(work, 'mpr.dll "wintrust.dll"\t..\\evil.dll sub\\evil.dll '
                                           + harness.windows_path(absolute) + " evilsub/evil.dll")
        _, exe = installer("preload-run", module=module)
        folder = os.path.dirname(exe)
        # A working DLL wherever a name that is not a bare file name would lead: joined
        # to the system folder, taken as it stands (the run's current folder is the
        # module's) or found beside the module. A load of any of them would show in the trace.
        system = os.path.join(harness.wine_prefix(), "drive_c", "windows", "system32")
        planted = [os.path.join(system, "..", "evil.dll"), os.path.join(system, "sub", "evil.dll"),
                   os.path.join(system, "evilsub", "evil.dll"), absolute, os.path.join(folder, "sub", "evil.dll"),
                   os.path.join(folder, "evilsub", "evil.dll"), os.path.join(folder, "evil.dll"),
                   os.path.join(os.path.dirname(folder), "evil.dll")]
        try:
            for path in planted:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                shutil.copyfile(PLAIN_DLL, path)
            dest = os.path.join(folder, "out")
            code, dlls = harness.run_with_load_trace(exe, "-s1", "-d" + harness.windows_path(dest), cwd=folder)
        finally:
            for path in planted:
                if os.path.exists(path):
                    os.remove(path)
            for path in (os.path.join(system, "sub"), os.path.join(system, "evilsub")):
                if os.path.isdir(path):
                    os.rmdir(path)
        self.assertEqual(code, 0)
        self.assertTrue(os.path.exists(os.path.join(dest, "a.txt")))
        mpr = dlls.index("c:\\windows\\system32\\mpr.dll")
        wintrust = dlls.index("c:\\windows\\system32\\wintrust.dll")
        # The list comes before the planted-DLL check, which loads sfc_os.dll for itself.
        self.assertLess(max(mpr, wintrust), dlls.index("c:\\windows\\system32\\sfc_os.dll"))
        self.assertFalse([p for p in dlls if "evil" in p])

    def test_shipped_module_preloads_nothing(self):
        work, exe = installer("preload-none")
        code, dlls = harness.run_with_load_trace(exe, "-s1", "-d" + harness.windows_path(os.path.join(work, "out")))
        self.assertEqual(code, 0)
        self.assertNotIn("c:\\windows\\system32\\mpr.dll", dlls[:dlls.index("c:\\windows\\system32\\sfc_os.dll")])
        # The common controls are loaded by name, so the manifest's version 6 comes side by side.
        comctl = [p for p in dlls if p.endswith("\\comctl32.dll")]
        self.assertTrue(comctl)
        self.assertTrue(all("common-controls" in p and "_6.0." in p for p in comctl), comctl)


if __name__ == "__main__":
    unittest.main()
