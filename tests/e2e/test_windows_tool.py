"""The distributor's tool built for Windows (qrxsfx-tool.exe) under Wine:
build, check, verify and list on a tree with non-ASCII names and paths beyond
the classic 260-character limit; an installer it builds is byte for byte the
one the Linux tool builds from the same files with the same SOURCE_DATE_EPOCH
(with Deflate and with LZMA members, from the same libraries' sources);
both tools report the module's version resource as the product's version;
and the installer it built installs. Names in the OEM code page (no UTF-8
flag) come out the same from the module, both tools and qrx-unpack. On a
Windows whose ANSI code page is not 1252 the tool reads an installer's script
in the code page it was built for."""
import io
import os
import re
import subprocess
import unittest
import zipfile

import harness

WINDOWS_TOOL = os.path.join(harness.BUILD, "qrxsfx-tool.exe")
LINUX_TOOL = os.path.join(harness.SOURCE, "build", "native", "qrxsfx")
EPOCH = "1600000000"
LONG = "l" * 90

FILES = {
    "readme.txt": b"Quorix toolkit sample\r\n" * 300,
    "bin/tool.dat": bytes((i * 7919) % 251 for i in range(300000)),
    "docs/caf\u00e9 men\u00fc.txt": b"accent",
    "docs/\u65e5\u672c/\u8aac\u660e.txt": "テキスト".encode("utf-8"),
    "docs/emoji \U0001F600.txt": b"smile",
    f"{LONG}1/{LONG}2/{LONG}3/deep \u00e9.txt": b"beyond the classic path limit",
}
SCRIPT = "Title=Toolkit\nPath=Toolkit\n"
FOLDERS = {n.rsplit("/", k)[0] for n in FILES for k in range(1, n.count("/") + 1)}


def run(command, cwd, env_extra=None):
    env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH, QRXSFX_MODULE=harness.MODULE)
    env.update(env_extra or {})
    p = subprocess.run(command, cwd=cwd, capture_output=True, timeout=300, env=env)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def windows_tool(*args, cwd):
    return run([harness.WINE, WINDOWS_TOOL, *args], cwd)


def linux_tool(*args, cwd):
    return run([LINUX_TOOL, *args], cwd)


class WindowsTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = harness.scratch_dir("windows_tool")
        harness.write_tree(os.path.join(cls.root, "app"), FILES)
        os.chmod(os.path.join(cls.root, "app", "readme.txt"), 0o444)  # the read-only attribute on Windows
        with open(os.path.join(cls.root, "setup.txt"), "w", encoding="utf-8") as f:
            f.write(SCRIPT)

    def expect(self, result, code):
        self.assertEqual(result[0], code, f"\n{result[1]}\n{result[2]}")
        return result

    def test_build_check_verify_list_and_the_same_bytes_as_on_linux(self):
        deep = os.path.join(self.root, "app", f"{LONG}1", f"{LONG}2", f"{LONG}3")
        self.assertGreater(len(harness.windows_path(deep)), 260)
        self.expect(windows_tool("build", "-o", "win.exe", "--script", "setup.txt", "--module",
                                 harness.windows_path(harness.MODULE), "app", cwd=self.root), 0)
        self.expect(linux_tool("build", "-o", "linux.exe", "--script", "setup.txt", "--module", harness.MODULE,
                               "app", cwd=self.root), 0)
        with open(os.path.join(self.root, "win.exe"), "rb") as w, open(os.path.join(self.root, "linux.exe"), "rb") as l:
            self.assertTrue(w.read() == l.read(), "the Windows and Linux tools built different installers")

        _, out, _ = self.expect(windows_tool("verify", "win.exe", cwd=self.root), 0)
        members = len(FILES) + len(FOLDERS)
        self.assertIn(f"tested {members} of {members} members: all passed", out)
        _, out, _ = self.expect(windows_tool("list", "win.exe", cwd=self.root), 0)
        for name in FILES:
            self.assertIn(name, out)
        self.expect(windows_tool("check", "setup.txt", "app", cwd=self.root), 0)
        _, out, _ = self.expect(windows_tool("check", "win.exe", cwd=self.root), 0)
        self.assertIn("no problems found", out)
        # The package definitions, checksum included, are the Linux tool's.
        for fmt in ("winget", "chocolatey", "intune"):
            _, out, _ = self.expect(windows_tool("manifest", "linux.exe", "--format", fmt, cwd=self.root), 0)
            self.assertEqual(out.replace("\r\n", "\n"),
                             linux_tool("manifest", "linux.exe", "--format", fmt, cwd=self.root)[1], fmt)

        # What it built installs, long and non-ASCII names included.
        dest = harness.scratch_dir("windows_tool_installed")
        code = harness.run_module(os.path.join(self.root, "win.exe"), "-s2", "-d" + harness.windows_path(dest))
        self.assertEqual(code, 0)
        installed = harness.tree_of(dest)
        for name, data in FILES.items():
            self.assertEqual(installed[name], data, name)

    def test_lzma_members_are_the_linux_tools_and_install(self):
        self.expect(windows_tool("build", "-o", "win-lzma.exe", "--method", "lzma", "--module",
                                 harness.windows_path(harness.MODULE), "app", cwd=self.root), 0)
        self.expect(linux_tool("build", "-o", "linux-lzma.exe", "--method", "lzma", "--module", harness.MODULE,
                               "app", cwd=self.root), 0)
        with open(os.path.join(self.root, "win-lzma.exe"), "rb") as w, \
                open(os.path.join(self.root, "linux-lzma.exe"), "rb") as l:
            self.assertTrue(w.read() == l.read(), "the Windows and Linux tools wrote different LZMA installers")
        _, out, _ = self.expect(windows_tool("list", "win-lzma.exe", cwd=self.root), 0)
        self.assertRegex(out, r"LZMA +\S+ \S+ +readme\.txt")
        dest = harness.scratch_dir("windows_tool_lzma")
        code = harness.run_module(os.path.join(self.root, "win-lzma.exe"), "-s2", "-d" + harness.windows_path(dest))
        self.assertEqual(code, 0)
        installed = harness.tree_of(dest)
        for name, data in FILES.items():
            self.assertEqual(installed[name], data, name)

    def test_errors_and_conventions_are_the_linux_tools(self):
        code, out, err = windows_tool("build", "--levle", "3", cwd=self.root)
        self.assertEqual((code, err.strip()), (2, "qrxsfx: unknown option --levle (did you mean --level?)"))
        code, out, _ = windows_tool("help", "verify", cwd=self.root)
        self.assertEqual(code, 0)
        self.assertEqual(out.replace("\r\n", "\n"), linux_tool("help", "verify", cwd=self.root)[1])
        code, _, err = windows_tool("verify", "missing.exe", cwd=self.root)
        self.assertEqual(code, 2)
        self.assertIn("missing.exe: cannot be read", err)

    def test_version_is_the_module_version_resource(self):
        with open(os.path.join(harness.SOURCE, "src", "resources", "version.h")) as f:
            version = re.search(r'QRX_VERSION_TEXT "([^"]+)"', f.read()).group(1)
        for tool in (linux_tool, windows_tool):
            code, out, _ = tool("--version", cwd=self.root)
            self.assertEqual(code, 0)
            lines = out.splitlines()
            self.assertEqual(lines[0], "qrxsfx " + version)
            self.assertTrue(lines[1].startswith(f"module {version}.0 ("), lines[1])


def oem_archive(names):
    """A ZIP archive whose names are OEM (code page 437) bytes from an MS-DOS
    host, without the UTF-8 flag: Python writes ASCII stand-ins of the same
    length, which are then replaced in the local and central headers."""
    buffer = io.BytesIO()
    stand_ins = {}
    with zipfile.ZipFile(buffer, "w") as z:
        for i, name in enumerate(names):
            raw = name.encode("cp437")
            stand_in = (f"n{i}_" + "x" * len(raw))[:len(raw)]
            stand_ins[stand_in.encode()] = raw
            info = zipfile.ZipInfo(stand_in, (2020, 1, 1, 0, 0, 0))
            info.create_system = 0
            z.writestr(info, name.encode("utf-8"))
    data = buffer.getvalue()
    for stand_in, raw in stand_ins.items():
        assert data.count(stand_in) == 2
        data = data.replace(stand_in, raw)
    return data


class OemNames(unittest.TestCase):
    def test_module_tools_and_unpack_agree_on_oem_names(self):
        # Greek letters and box drawing have no place in code page 1252: Windows takes the best fit.
        names = ["\u03b1\u00b5.txt", "box\u2500\u2502.txt", "\u00dcbung.txt"]
        expected = {"a\u00b5.txt", "box-\u00a6.txt", "\u00dcbung.txt"}
        root = harness.scratch_dir("windows_tool_oem")
        archive = oem_archive(names)
        with open(os.path.join(root, "names.zip"), "wb") as f:
            f.write(archive)
        exe = os.path.join(root, "oem.exe")
        harness.make_installer(exe, archive)
        dest = harness.scratch_dir("windows_tool_oem_installed")
        self.assertEqual(harness.run_module(exe, "-s2", "-d" + harness.windows_path(dest)), 0)
        self.assertEqual(set(os.listdir(dest)), expected)
        for tool in (linux_tool, windows_tool):
            code, out, err = tool("list", "oem.exe", cwd=root)
            self.assertEqual(code, 0, err)
            listed = {line.split("  ")[-1].strip() for line in out.splitlines()[1:-1]}
            self.assertEqual(listed, expected, tool.__name__)
        unpacked = os.path.join(root, "unpacked")
        subprocess.run([os.path.join(harness.SOURCE, "build", "native", "qrx-unpack"), os.path.join(root, "names.zip"),
                        "-o" + unpacked], check=True, capture_output=True, timeout=60)
        self.assertEqual(set(os.listdir(unpacked)), expected)
        # A build from the archive takes the same names instead of refusing them.
        code, out, err = linux_tool("build", "-o", "rebuilt.exe", "names.zip", cwd=root)
        self.assertEqual(code, 0, err)
        code, out, _ = linux_tool("list", "rebuilt.exe", cwd=root)
        self.assertEqual({line.split("  ")[-1].strip() for line in out.splitlines()[1:-1]}, expected)


class OtherCodePage(unittest.TestCase):
    """The tool for Windows on a Cyrillic Windows (ANSI code page 1251, in a
    Wine prefix of its own with a Russian locale) checks and verifies an
    installer whose script was built for code page 1251."""

    def test_script_of_a_1251_installer_on_a_1251_windows(self):
        root = harness.scratch_dir("windows_tool_1251")
        locales = os.path.join(root, "locales")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(locales, "ru_RU.UTF-8")],
                       check=True, capture_output=True)
        harness.write_tree(os.path.join(root, "app"), {"readme.txt": b"read me"})
        with open(os.path.join(root, "setup.txt"), "w", encoding="utf-8") as f:
            f.write("Title=\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430\nPath=\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0430\n")
        code, _, err = linux_tool("build", "-o", "setup.exe", "--code-page", "1251", "--script", "setup.txt", "app", cwd=root)
        self.assertEqual(code, 0, err)
        prefix = os.path.join(root, "prefix")
        env = {"WINEPREFIX": prefix, "LOCPATH": locales, "LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"}
        self.addCleanup(subprocess.run, ["/usr/lib/wine/wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix),
                        capture_output=True)
        code, out, err = run([harness.WINE, WINDOWS_TOOL, "verify", "setup.exe", "--code-page", "1251"], root, env)
        self.assertEqual(code, 0, out + err)
        self.assertIn("title:       \u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430", out)
        code, out, err = run([harness.WINE, WINDOWS_TOOL, "check", "setup.exe", "--code-page", "1251"], root, env)
        self.assertEqual((code, out.strip()), (0, "setup.exe: no problems found"), err)


if __name__ == "__main__":
    unittest.main()
