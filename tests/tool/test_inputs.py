"""Inputs that are not what they seem: links that lead out of the input folder
they were found in are refused (build and check) unless
--follow-outside-links; links that stay inside are followed."""
import os
import unittest
import zipfile

from tool_harness import Scratch, fake_module, run_tool, write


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


if __name__ == "__main__":
    unittest.main()
