"""qrxsfx manifest: the package definitions for winget (parsed as YAML),
Chocolatey and Intune agree with the installer's file (its SHA-256 as Python
computes it), its script's destination, and the exit-code table of the manual."""
import hashlib
import os
import re
import unittest

import yaml

import tool_harness as th

MANUAL = os.path.join(th.SOURCE, "docs", "running-an-installer.md")
# The values winget's installer-manifest schema allows for ReturnResponse and ElevationRequirement.
RETURN_RESPONSES = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse",
                    "missingDependency", "diskFull", "insufficientMemory", "invalidParameter", "noNetwork",
                    "contactSupport", "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated",
                    "cancelledByUser", "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported",
                    "custom"}
ELEVATION = {"elevationRequired", "elevationProhibited", "elevatesSelf"}


def manual_exit_codes():
    """The codes of the manual's exit-code table ("5, 6, 9, 12" gives four)."""
    with open(MANUAL, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("## Exit codes"):]
    table = table[:table.index("\n\n", table.index("| Code |"))]
    codes = set()
    for row in table.splitlines()[2:]:
        codes.update(int(c) for c in re.findall(r"\d+", row.split("|")[1]))
    return codes


class ManifestTest(unittest.TestCase):
    def setUp(self):
        self.scratch = th.Scratch()
        self.addCleanup(self.scratch.close)
        self.module = th.fake_module(self.scratch("module.exe"))
        th.write(self.scratch("app", "a.txt"), "A")

    def installer(self, script):
        th.write(self.scratch("setup.txt"), script)
        exe = self.scratch("My-Setup.exe")
        th.run_tool("build", "-o", exe, "--module", self.module, "--script", self.scratch("setup.txt"),
                    self.scratch("app"), check=0)
        with open(exe, "rb") as f:
            return exe, hashlib.sha256(f.read()).hexdigest().upper()

    def test_winget_entry_is_yaml_with_our_switches_checksum_and_codes(self):
        exe, sha = self.installer("Title=My App\r\nPath=MyApp\r\n")
        _, out, _ = th.run_tool("manifest", exe, check=0)
        m = yaml.safe_load(out)
        self.assertEqual(m["InstallerType"], "exe")
        self.assertEqual(m["InstallerSha256"], sha)
        self.assertEqual(m["InstallModes"], ["interactive", "silent", "silentWithProgress"])
        self.assertEqual(m["InstallerSwitches"], {"Silent": "-sq", "SilentWithProgress": "-s2 -sq",
                                                  "InstallLocation": '-d"<INSTALLPATH>"', "Log": '-sl"<LOGPATH>"'})
        # Program Files needs administrator rights, which -sq never asks for: winget must elevate.
        self.assertEqual(m["ElevationRequirement"], "elevationRequired")
        self.assertEqual(m["InstallerSuccessCodes"], [])
        returned = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in m["ExpectedReturnCodes"]}
        self.assertEqual(returned[255], "cancelledByUser")
        self.assertEqual(returned[9], "fileInUse")
        # Every failure code of the manual's table (0 succeeds, 11 is never returned).
        self.assertEqual(set(returned), manual_exit_codes() - {0, 11})
        self.assertLessEqual(set(returned.values()), RETURN_RESPONSES)
        self.assertIn(m["ElevationRequirement"], ELEVATION)
        self.assertNotIn(0, returned)  # the schema allows no 0 among the return codes

    def test_a_per_user_destination_lets_the_installer_elevate_itself(self):
        for script in ("Path=%LOCALAPPDATA%\\MyApp\r\n", "TempMode\r\nSetup=a.txt\r\n"):
            with self.subTest(script=script):
                exe, _ = self.installer(script)
                _, out, _ = th.run_tool("manifest", exe, check=0)
                self.assertEqual(yaml.safe_load(out)["ElevationRequirement"], "elevatesSelf")

    def test_chocolatey_and_intune_use_the_windows_installer_codes(self):
        exe, sha = self.installer("Path=MyApp\r\n")
        _, choco, _ = th.run_tool("manifest", exe, "--format", "chocolatey", check=0)
        self.assertIn(f"checksum       = '{sha}'", choco)
        self.assertIn("checksumType   = 'sha256'", choco)
        self.assertRegex(choco, r'silentArgs\s+= "-sq -sm ')
        self.assertIn("validExitCodes = @(0, 3010, 1641)", choco)
        _, intune, _ = th.run_tool("manifest", exe, "--format", "intune", check=0)
        self.assertIn("install command: My-Setup.exe -sq -sm", intune)
        self.assertIn("install behavior: System", intune)
        codes = dict(re.findall(r"^  (\d+) (\w+)", intune, re.M))
        self.assertEqual(codes, {"0": "success", "3010": "softReboot", "1641": "hardReboot", "1602": "failed",
                                 "1603": "failed", "112": "failed", "740": "failed"})

    def test_a_file_name_with_a_space_or_a_quote_stays_one_name(self):
        exe, _ = self.installer("Path=MyApp\r\n")
        named = self.scratch("Bob's Setup.exe")
        os.rename(exe, named)
        _, intune, _ = th.run_tool("manifest", named, "--format", "intune", check=0)
        self.assertIn('install command: "Bob\'s Setup.exe" -sq -sm', intune)
        _, choco, _ = th.run_tool("manifest", named, "--format", "chocolatey", check=0)
        # PowerShell's single-quoted strings double a quote.
        self.assertIn("packageName    = 'Bob''s Setup'", choco)
        self.assertIn("Join-Path $toolsDir 'Bob''s Setup.exe'", choco)

    def test_a_registered_installer_names_its_entry_scope_and_upgrade_behavior(self):
        registration = 'AppId=MyCompany.MyApp\r\nAppVersion=2.1.0\r\nPublisher=My "Quoted" Co\r\nTitle=My App 2\r\n'
        cases = (("Scope=user\r\nPath=MyApp\r\n", "user", "elevatesSelf"),
                 ("Scope=machine\r\nPath=MyApp\r\n", "machine", "elevationRequired"),
                 ("Scope=ask\r\nPath=MyApp\r\n", None, "elevationRequired"))
        for script, scope, elevation in cases:
            with self.subTest(script=script):
                exe, _ = self.installer(registration + script)
                _, out, _ = th.run_tool("manifest", exe, check=0)
                m = yaml.safe_load(out)
                self.assertEqual(m.get("Scope"), scope)
                self.assertEqual(m["ElevationRequirement"], elevation)
                self.assertEqual(m["UpgradeBehavior"], "install")
                _, shown, _ = th.run_tool("verify", exe, check=0)
                whom = {"user": "the current user", "machine": "all users", None: "the user's choice"}[scope]
                self.assertIn("registers:   MyCompany.MyApp 2.1.0, for " + whom, shown)
                self.assertEqual(m["AppsAndFeaturesEntries"], [{"DisplayName": "My App 2", "Publisher": 'My "Quoted" Co',
                                                                "DisplayVersion": "2.1.0",
                                                                "ProductCode": "MyCompany.MyApp"}])
        _, intune, _ = th.run_tool("manifest", exe, "--format", "intune", check=0)
        self.assertIn("Uninstall\\MyCompany.MyApp, value DisplayVersion equals 2.1.0", intune)
        self.assertIn("/UNINSTALL -sq", intune)
        # Without AppId nothing of it appears.
        exe, _ = self.installer("Path=MyApp\r\n")
        m = yaml.safe_load(th.run_tool("manifest", exe, check=0)[1])
        self.assertNotIn("AppsAndFeaturesEntries", m)
        self.assertNotIn("UpgradeBehavior", m)
        self.assertNotIn("Scope", m)

    def test_bad_input_is_refused_with_a_message(self):
        exe, _ = self.installer("Path=MyApp\r\n")
        code, _, err = th.run_tool("manifest", exe, "--format", "msi")
        self.assertEqual(code, 2)
        self.assertIn("--format is winget, chocolatey or intune", err)
        code, _, err = th.run_tool("manifest", self.module)
        self.assertEqual(code, 2)
        self.assertIn("no usable archive", err)


if __name__ == "__main__":
    unittest.main()
