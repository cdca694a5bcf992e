"""qrxsfx check: the exit code says clean (0), warnings (1) or errors (2), for
a script file, a script with the inputs its targets are looked up in, and the
script inside an installer."""
import unittest

from tool_harness import Scratch, fake_module, run_tool, write

CLEAN = "Title=Demo\nPath=Demo\nSetup=setup.exe /s\n"


class CheckExitCodes(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        write(self.s("app", "setup.exe"), "program")

    def tearDown(self):
        self.s.close()

    def check(self, script, *inputs, expect):
        write(self.s("setup.txt"), script)
        return run_tool("check", self.s("setup.txt"), *inputs, check=expect)

    def test_script_files(self):
        _, out, _ = self.check(CLEAN, expect=0)
        self.assertIn("no problems found", out)
        _, out, _ = self.check("Title=Demo\nTitel=Demo\n", expect=1)
        self.assertIn("setup.txt:2: warning:", out)
        self.assertIn("did you mean Title?", out)
        _, out, _ = self.check("Title=Ω\n", expect=2)
        self.assertIn("setup.txt:1: error:", out)

    def test_registration_commands(self):
        self.check("AppId=MyCompany.My-App_2\nAppVersion=2.0 beta\nPublisher=Me\nScope=ask\n", expect=0)
        for bad in ("My App", "a\\..\\Run", "x" * 129):
            with self.subTest(app_id=bad):
                _, out, _ = self.check("AppId=%s\n" % bad, expect=2)
                self.assertIn("setup.txt:1: error: AppId=", out)
        _, out, _ = self.check("AppId=A\nScope=everyone\n", expect=1)
        self.assertIn("setup.txt:2: warning: Scope=everyone changes nothing", out)

    def test_targets_are_looked_up_among_the_inputs(self):
        self.check(CLEAN, self.s("app"), expect=0)
        _, out, _ = self.check("Setup=install.exe\n", self.s("app"), expect=1)
        self.assertIn("\"install.exe\", which is not in the archive", out)
        self.check("Setup=install.exe\n", expect=0)  # without inputs nothing is looked up

    def test_the_script_inside_an_installer(self):
        module = fake_module(self.s("qrxsfx.exe"))
        write(self.s("setup.txt"), "Path=Demo\nShortcut=D,gone.exe\n")
        run_tool("build", "-o", self.s("setup.exe"), "--module", module, "--script", self.s("setup.txt"),
                 self.s("app"), check=0)
        _, out, _ = run_tool("check", self.s("setup.exe"), check=1)
        self.assertIn("setup.exe: line 2: warning: the shortcut points to \"gone.exe\"", out)

    def test_usage_errors(self):
        run_tool(check=2)
        run_tool("frobnicate", check=2)
        _, _, err = run_tool("build", "--level", "13", "-o", self.s("x.exe"), self.s("app"), check=2)
        self.assertIn("--level takes a number from 0", err)
        _, _, err = run_tool("build", "--bogus", check=2)
        self.assertIn("unknown option --bogus", err)
        for command in ("verify", "list", "check"):
            _, _, err = run_tool(command, self.s("missing.exe"), check=2)
            self.assertIn("missing.exe: cannot be read: No such file or directory", err)


if __name__ == "__main__":
    unittest.main()
