"""Shortcut lines under Wine: each link lands in the prefix's desktop, programs
or startup folder, and reads back with its target, arguments, working folder,
description and icon."""
import os
import unittest

import harness

FILES = {"app.exe": b"MZ app", "bin/tool.exe": b"MZ tool", "app.ico": b"icon"}


class ShortcutTest(unittest.TestCase):
    def test_every_kind_name_and_property(self):
        work = harness.scratch_dir("shortcuts")
        dest = os.path.join(work, "dest")
        win = harness.windows_path(dest)
        desktop, programs, startup = (harness.user_folder(k) for k in ("desktop", "programs", "startup"))
        # (script line, link file, target, arguments, working folder, description, icon)
        cases = [
            ("Shortcut=D,app.exe", os.path.join(desktop, "app.exe.lnk"),
             win + "\\app.exe", "", win, "", ""),
            ("Shortcut=P,bin\\tool.exe,My Tools,Runs the tool,Tool", os.path.join(programs, "My Tools", "Tool.lnk"),
             win + "\\bin\\tool.exe", "", win + "\\bin", "Runs the tool", ""),
            ("Shortcut=T,app.exe /minimized,,,App", os.path.join(startup, "App.lnk"),
             win + "\\app.exe", "/minimized", win, "", ""),
            ("Shortcut=,app.exe -x,,,Empty kind,app.ico", os.path.join(desktop, "Empty kind.lnk"),
             win + "\\app.exe", "-x", win, "", win + "\\app.ico"),
        ]
        for _, link, *_ in cases:
            if os.path.exists(link):
                os.remove(link)
        # A line with one item makes nothing.
        script = "\r\n".join([c[0] for c in cases] + ["Shortcut=D", ""]).encode()
        exe = harness.make_installer(os.path.join(work, "setup.exe"), harness.zip_bytes(FILES, script))
        self.assertEqual(harness.run_module(exe, "-s1", "-d" + win), 0)
        with harness.Driver() as d:
            for line, link, target, arguments, folder, description, icon in cases:
                with self.subTest(line=line):
                    self.assertTrue(os.path.isfile(link), link)
                    read = harness.read_link(d, link)
                    self.assertEqual(read["target"], target)
                    self.assertEqual(read["arguments"], arguments)
                    self.assertEqual(read["working_folder"], folder)
                    self.assertEqual(read["description"], description)
                    self.assertEqual(read["icon"], icon)
        for _, link, *_ in cases:
            os.remove(link)


if __name__ == "__main__":
    unittest.main()
