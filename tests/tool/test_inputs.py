"""Inputs that are not what they seem: links that lead out of the input folder
they were found in are refused (build and check) unless
--follow-outside-links; links that stay inside are followed. Times: a folder
a .zip input does not list gets its newest member's time (so rebuilding gives
the same bytes), and times before 1970 come through exactly."""
import os
import struct
import subprocess
import time
import unittest
import zipfile

from tool_harness import UNPACK, Scratch, fake_module, read, run_tool, write

T1965 = -157766400 + 3600 * 7 + 12  # 1965-01-01 07:00:12 UTC


class OutsideLinks(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        self.addCleanup(self.s.close)
        self.module = fake_module(self.s("qrxsfx.exe"))
        write(self.s("secret", "key.pem"), "PRIVATE KEY")
        write(self.s("app", "main.exe"), "program")
        write(self.s("app", "docs", "readme.txt"), "read me")
        os.symlink("docs/readme.txt", self.s("app", "readme-link.txt"))   # inside: followed
        os.symlink("docs", self.s("app", "docs-link"))                    # inside, a folder: followed

    def build(self, *extra, expect):
        return run_tool("build", "-o", self.s("setup.exe"), "--module", self.module, *extra, self.s("app"),
                        check=expect)

    def members(self):
        with zipfile.ZipFile(self.s("setup.exe")) as z:
            return {i.filename: z.read(i) for i in z.infolist()}

    def test_links_inside_the_input_are_followed(self):
        self.build(expect=0)
        m = self.members()
        self.assertEqual(m["readme-link.txt"], b"read me")
        self.assertEqual(m["docs-link/readme.txt"], b"read me")

    def test_a_link_out_of_the_input_is_refused_with_its_name_and_target(self):
        for link, target in (("key.pem", self.s("secret", "key.pem")), ("outside", self.s("secret")),
                             ("docs/up.pem", "../../secret/key.pem")):
            with self.subTest(link=link):
                path = self.s("app", link)
                os.symlink(target, path)
                _, _, err = self.build(expect=2)
                self.assertIn(f"{path}: links to a ", err)
                self.assertIn(f"outside the input ({os.path.realpath(path)}); add --follow-outside-links", err)
                self.assertFalse(os.path.exists(self.s("setup.exe")))
                write(self.s("setup.txt"), "Setup=main.exe\n")
                _, _, err = run_tool("check", self.s("setup.txt"), self.s("app"), check=2)
                self.assertIn("add --follow-outside-links", err)
                os.remove(path)

    def test_follow_outside_links_includes_them(self):
        os.symlink(self.s("secret", "key.pem"), self.s("app", "key.pem"))
        self.build("--follow-outside-links", expect=0)
        self.assertEqual(self.members()["key.pem"], b"PRIVATE KEY")
        write(self.s("setup.txt"), "Setup=key.pem\n")
        run_tool("check", self.s("setup.txt"), "--follow-outside-links", self.s("app"), check=0)

    def test_a_file_input_that_is_a_link_is_what_the_user_named(self):
        os.symlink(self.s("secret", "key.pem"), self.s("given.pem"))
        run_tool("build", "-o", self.s("setup.exe"), "--module", self.module, self.s("given.pem"), check=0)
        self.assertEqual(self.members()["given.pem"], b"PRIVATE KEY")


def ntfs_extra(unix_seconds):
    """An 0x000A block with the modification time as a file time."""
    ticks = (unix_seconds + 11644473600) * 10000000
    return struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 1, 24, ticks, ticks, ticks)


def modification_times(installer):
    """Name -> seconds since 1970 from each central header's 0x5455 or 0x000A block."""
    times = {}
    with zipfile.ZipFile(installer) as z:
        for info in z.infolist():
            extra, pos = info.extra, 0
            while pos + 4 <= len(extra):
                tag, size = struct.unpack_from("<HH", extra, pos)
                body = extra[pos + 4:pos + 4 + size]
                if tag == 0x5455:
                    times[info.filename] = struct.unpack_from("<I", body, 1)[0]
                elif tag == 0x000A:
                    times[info.filename] = struct.unpack_from("<Q", body, 8)[0] // 10000000 - 11644473600
                pos += 4 + size
    return times


class Times(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        self.addCleanup(self.s.close)
        self.module = fake_module(self.s("qrxsfx.exe"))

    def build(self, out, *inputs):
        run_tool("build", "-o", self.s(out), "--module", self.module, *inputs, check=0)
        return self.s(out)

    def test_folders_a_zip_input_does_not_list_take_their_newest_members_time(self):
        with zipfile.ZipFile(self.s("in.zip"), "w") as z:
            z.writestr(zipfile.ZipInfo("docs/old.txt", (2001, 1, 1, 10, 0, 0)), "old")
            z.writestr(zipfile.ZipInfo("docs/deep/new.txt", (2003, 6, 1, 12, 0, 0)), "new")
            z.writestr(zipfile.ZipInfo("listed/", (1999, 1, 1, 0, 0, 0)), "")
            z.writestr(zipfile.ZipInfo("listed/x.txt", (2005, 1, 1, 0, 0, 0)), "x")
        first = read(self.build("first.exe", self.s("in.zip")))
        time.sleep(1.1)
        self.assertEqual(read(self.build("second.exe", self.s("in.zip"))), first)
        times = modification_times(self.s("first.exe"))
        local = lambda *t: int(time.mktime((*t, 0, 0, -1)))  # DOS times are local times
        self.assertEqual(times["docs/"], times["docs/deep/new.txt"])
        self.assertEqual(times["docs/deep/"], times["docs/deep/new.txt"])
        self.assertEqual(times["listed/"], local(1999, 1, 1, 0, 0, 0))
        self.assertLess(times["docs/"], time.time() - 86400)

    def test_times_before_1970_are_kept(self):
        write(self.s("app", "old.txt"), "from 1965")
        os.utime(self.s("app", "old.txt"), (T1965, T1965))
        # A .zip input whose member carries its 1965 time in an NTFS block.
        with zipfile.ZipFile(self.s("in.zip"), "w") as z:
            info = zipfile.ZipInfo("zipped.txt", (1980, 1, 1, 0, 0, 0))
            info.extra = ntfs_extra(T1965)
            z.writestr(info, "zipped in 1965")
        installer = self.build("old.exe", self.s("app"), self.s("in.zip"))
        self.assertEqual(modification_times(installer), {"old.txt": T1965, "zipped.txt": T1965})
        subprocess.run([UNPACK, installer, "-o" + self.s("out")], check=True, capture_output=True)
        for name in ("old.txt", "zipped.txt"):
            self.assertEqual(int(os.stat(self.s("out", name)).st_mtime), T1965, name)


if __name__ == "__main__":
    unittest.main()
