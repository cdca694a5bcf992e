"""The Debian package as a user gets it: lintian finds no error in it; apt-get
installs it; the installed tool finds the installed module without --module,
builds an installer and verifies it; the man page is there; and
removing it leaves the machine's package list as it was.

Installing needs root; two runs on one machine take turns (a lock), and a
qrxsfx package installed by someone else is left alone (the test is skipped)."""
import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("QRX_SOURCE", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.environ.get("QRX_BUILD_ROOT", os.path.join(SOURCE, "build"))
APT_LOCK = "/tmp/qrx-apt.lock"
TEST_LOCK = "/tmp/qrx-deb-test.lock"


def version():
    with open(os.path.join(SOURCE, "src", "resources", "version.h")) as f:
        return re.search(r'QRX_VERSION_TEXT "([^"]+)"', f.read()).group(1)


PACKAGE = os.path.join(BUILD, "deb", f"qrxsfx_{version()}_amd64.deb")


def installed_packages():
    return subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${Status}\n"], check=True,
                          capture_output=True, text=True).stdout


def is_installed(name):
    p = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", name], capture_output=True, text=True)
    return p.returncode == 0 and "install ok installed" in p.stdout


def apt(*args):
    return subprocess.run(["flock", APT_LOCK, "apt-get", "-y", "-qq", *args], capture_output=True, text=True,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), timeout=600)


class DebianPackage(unittest.TestCase):
    def test_lintian_reports_no_error(self):
        p = subprocess.run(["lintian", "--no-tag-display-limit", PACKAGE], capture_output=True, text=True,
                           timeout=600)
        errors = [line for line in (p.stdout + p.stderr).splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])

    def test_installed_package_builds_and_verifies_without_module_option(self):
        if os.geteuid() != 0:
            self.skipTest("installing a package needs root")
        with open(TEST_LOCK, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if is_installed("qrxsfx"):
                self.skipTest("a qrxsfx package is installed already; it is left as it is")
            before = installed_packages()
            try:
                p = apt("install", "--no-install-recommends", PACKAGE)
                self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
                self.use_installed_tool()
            finally:
                p = apt("purge", "qrxsfx")
                self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
            self.assertFalse(is_installed("qrxsfx"))
            self.assertEqual(installed_packages(), before)
            self.assertFalse(os.path.exists("/usr/share/qrxsfx"))

    def use_installed_tool(self):
        scratch = tempfile.mkdtemp(prefix="qrxsfx-deb-")
        self.addCleanup(shutil.rmtree, scratch, True)
        env = {k: v for k, v in os.environ.items() if k != "QRXSFX_MODULE"}
        run = lambda *args: subprocess.run(["/usr/bin/qrxsfx", *args], capture_output=True, text=True, env=env,
                                           cwd=scratch, timeout=300)
        p = run("--version")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout.splitlines(),
                         [f"qrxsfx {version()}", f"module {version()}.0 (/usr/share/qrxsfx/qrxsfx.exe)"])
        os.makedirs(os.path.join(scratch, "app", "bin"))
        for name, text in (("app/bin/setup.exe", "a program"), ("app/readme.txt", "read me"),
                           ("setup.txt", "Title=Demo\nPath=Demo\nSetup=bin\\setup.exe\n")):
            with open(os.path.join(scratch, name), "w") as f:
                f.write(text)
        p = run("build", "-o", "setup.exe", "--strict", "--script", "setup.txt", "app")
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        p = run("verify", "setup.exe")
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertIn("all passed", p.stdout)
        self.assertTrue(os.path.isfile("/usr/share/man/man1/qrxsfx.1.gz"))
        self.assertTrue(os.path.isfile("/usr/share/qrxsfx/qrxsfx-tool.exe"))
        self.assertTrue(os.path.isfile("/usr/share/doc/qrxsfx/qrxsfx-tool.md"))


if __name__ == "__main__":
    unittest.main()
