"""The conventions of a command-line tool: help on standard output with exit 0,
--version, a suggestion for a misspelt option or command, --strict failing a
build on a script warning, --quiet, the progress line on a terminal only, and
one line for a wrong password in verify."""
import os
import pty
import random
import re
import subprocess
import unittest

from tool_harness import SOURCE, TOOL, Scratch, fake_module, run_tool, write


def version_text():
    with open(os.path.join(SOURCE, "src", "resources", "version.h")) as f:
        return re.search(r'QRX_VERSION_TEXT "([^"]+)"', f.read()).group(1)


class HelpAndVersion(unittest.TestCase):
    def test_help_for_each_command_goes_to_standard_output(self):
        for command in ("build", "check", "verify", "list"):
            for args in (("help", command), (command, "--help"), (command, "-h"), (command, "-o", "x", "--help")):
                code, out, err = run_tool(*args)
                self.assertEqual((code, err), (0, ""), args)
                self.assertTrue(out.startswith(f"usage: qrxsfx {command}"), (args, out))
        _, out, _ = run_tool("build", "--help", check=0)
        for option in ("--strict", "--quiet", "--follow-outside-links", "--threads"):
            self.assertIn(option, out)
        _, out, _ = run_tool("help", check=0)
        self.assertIn("verify", out)
        run_tool("help", "nosuch", check=2)
        # After "--" a --help is an operand like any other.
        _, _, err = run_tool("list", "--", "--help", check=2)
        self.assertIn("--help: cannot be read", err)

    def test_version_names_the_tool_and_the_module(self):
        s = Scratch()
        self.addCleanup(s.close)
        module = fake_module(s("qrxsfx.exe"))
        _, out, _ = run_tool("--version", env={"QRXSFX_MODULE": module}, check=0)
        self.assertEqual(out.splitlines()[0], "qrxsfx " + version_text())
        self.assertIn("module without a version (" + module + ")", out)
        # A module that is not there is not one without a version.
        _, out, _ = run_tool("--version", env={"QRXSFX_MODULE": s("missing.exe")}, check=0)
        self.assertIn("module: none at " + s("missing.exe") + "\n", out)

    def test_a_misspelt_option_or_command_gets_the_nearest_one(self):
        cases = [
            (("build", "--levle", "3"), "unknown option --levle (did you mean --level?)"),
            (("build", "--strikt"), "unknown option --strikt (did you mean --strict?)"),
            (("build", "--threads=2", "--quite"), "unknown option --quite (did you mean --quiet?)"),
            (("verify", "--verbos", "x.exe"), "unknown option --verbos (did you mean --verbose?)"),
            (("check", "--code-pgae=1252"), "unknown option --code-pgae=1252 (did you mean --code-page?)"),
            (("verfy", "x.exe"), "unknown command verfy (did you mean verify?)"),
            (("--verison",), "unknown command --verison (did you mean --version?)"),
        ]
        for args, message in cases:
            _, _, err = run_tool(*args, check=2)
            self.assertIn("qrxsfx: " + message, err)
        _, _, err = run_tool("build", "--xyzzy", check=2)
        self.assertIn("unknown option --xyzzy\n", err)


class BuildOutput(unittest.TestCase):
    def setUp(self):
        self.s = Scratch()
        self.addCleanup(self.s.close)
        self.module = fake_module(self.s("qrxsfx.exe"))
        write(self.s("app", "setup.exe"), "program")

    def build(self, script, *options, expect):
        write(self.s("setup.txt"), script)
        out = self.s("out.exe")
        if os.path.exists(out):
            os.remove(out)
        result = run_tool("build", "-o", out, "--module", self.module, "--script", self.s("setup.txt"), *options,
                          self.s("app"), check=expect)
        return result, os.path.exists(out)

    def test_strict_fails_on_a_warning_and_writes_nothing(self):
        warned = "Title=Demo\nTitel=Demo\n"
        (_, _, err), written = self.build(warned, expect=0)
        self.assertTrue(written)
        self.assertIn("did you mean Title?", err)
        (_, _, err), written = self.build(warned, "--strict", expect=1)
        self.assertFalse(written)
        self.assertIn("did you mean Title?", err)
        self.assertIn("--strict", err)
        self.assertEqual(sorted(os.listdir(self.s())), ["app", "qrxsfx.exe", "setup.txt"])  # no temporary left
        _, written = self.build("Title=Demo\nSetup=setup.exe\n", "--strict", expect=0)
        self.assertTrue(written)

    def test_quiet_prints_nothing_but_problems(self):
        (_, out, err), written = self.build("Title=Demo\n", "--quiet", expect=0)
        self.assertEqual((out, err, written), ("", "", True))
        (_, out, err), _ = self.build("Titel=Demo\n", "--quiet", expect=0)
        self.assertEqual(out, "")
        self.assertIn("warning", err)

    def test_progress_line_only_on_a_terminal(self):
        # Text that level 12 on one thread takes a few seconds for.
        rng = random.Random(1)
        words = [bytes(rng.choice(b"abcdefghij") for _ in range(rng.randint(2, 9))) for _ in range(5000)]
        write(self.s("app", "big.txt"), b" ".join(rng.choice(words) for _ in range(4_000_000)))
        args = [TOOL, "build", "-o", self.s("big.exe"), "--module", self.module, "--level", "12", "--threads", "1",
                self.s("app")]
        leader, follower = pty.openpty()
        p = subprocess.run(args, stdout=subprocess.PIPE, stderr=follower, timeout=600)
        os.close(follower)
        shown = b""
        try:
            while chunk := os.read(leader, 65536):
                shown += chunk
        except OSError:
            pass
        os.close(leader)
        self.assertEqual(p.returncode, 0)
        line = shown.decode()
        self.assertRegex(line, r"qrxsfx: \d of 2 files, [\d.]+ of [\d.]+ MB \(\d+%\), [\d.]+ MB/s")
        self.assertTrue(line.endswith("\r"), repr(line[-80:]))  # wiped at the end
        self.assertIn(b"2 files", p.stdout)
        p = subprocess.run(args, capture_output=True, timeout=600)
        self.assertEqual((p.returncode, p.stderr), (0, b""))


class WrongPassword(unittest.TestCase):
    def test_one_line_for_all_members_and_names_with_verbose(self):
        s = Scratch()
        self.addCleanup(s.close)
        module = fake_module(s("qrxsfx.exe"))
        for i in range(12):
            write(s("app", f"f{i:02}.txt"), f"file {i}")
        run_tool("build", "-o", s("setup.exe"), "--module", module, "--password", "right", s("app"), check=0)
        _, _, err = run_tool("verify", s("setup.exe"), "--password", "wrong", check=2)
        self.assertIn("wrong password: 12 of 12 encrypted members (--verbose names them)", err)
        self.assertNotIn("f03.txt", err)
        self.assertLessEqual(len(err.splitlines()), 3)
        _, _, err = run_tool("verify", s("setup.exe"), "--password", "wrong", "--verbose", check=2)
        self.assertIn("wrong password: 12 of 12 encrypted members\n", err)
        for i in range(12):
            self.assertIn(f"wrong password for f{i:02}.txt", err)
        run_tool("verify", s("setup.exe"), "--password", "right", check=0)


if __name__ == "__main__":
    unittest.main()


class FolderGivenForAFile(unittest.TestCase):
    def test_a_folder_or_pipe_where_a_file_is_read_is_an_error_not_an_abort_or_a_wait(self):
        s = Scratch()
        self.addCleanup(s.close)
        module = fake_module(s("qrxsfx.exe"))
        write(s("app", "a.txt"), "a")
        folder = s("app")
        pipe = s("pipe")
        os.mkfifo(pipe)  # read, it would wait for a writer forever
        for args in (("check", pipe),
                     ("build", "-o", s("out.exe"), "--module", module, "--script", pipe, folder),
                     ("verify", pipe), ("list", pipe), ("manifest", pipe),
                     ("build", "-o", s("out.exe"), "--module", pipe, folder),
                     ("build", "-o", s("out.exe"), "--module", module, "--password-file", pipe, folder),
                     ("check", folder),
                     ("check", folder, folder),
                     ("build", "-o", s("out.exe"), "--module", module, "--script", folder, folder),
                     ("build", "-o", s("out.exe"), "--module", module, "--language", folder, folder)):
            _, _, err = run_tool(*args, check=2)
            self.assertRegex(err, r": cannot be read|the password cannot be read|not a 64-bit Windows program", args)
            self.assertFalse(os.path.exists(s("out.exe")), args)
