// The manifest texts. winget runs the installer with its own switches and
// knows its exit codes through ExpectedReturnCodes; Chocolatey and Intune know
// the Windows Installer family, which -sm gives.
#include "qrxsfx/install_manifest.h"

#include <algorithm>
#include <cctype>

namespace qrxsfx {
namespace {

struct ReturnCode {
  int code;
  const char* winget;  // winget's ReturnResponse
  const char* meaning;
};

// The installer's own codes (without -sm) that winget can name.
constexpr ReturnCode kWingetCodes[] = {
    {1, "contactSupport", "installed with files left out (wrong password) or a destination that cannot be used"},
    {2, "contactSupport", "a fatal error"},
    {3, "contactSupport", "damaged installer data; download it again"},
    {5, "contactSupport", "a file could not be written"},
    {6, "contactSupport", "a file could not be opened"},
    {7, "contactSupport", "bad internal parameters"},
    {8, "insufficientMemory", "not enough memory"},
    {9, "fileInUse", "a file could not be created; in use by another program"},
    {10, "contactSupport", "no file was installed"},
    {12, "contactSupport", "a read error"},
    {255, "cancelledByUser", "cancelled"},
    {740, "contactSupport", "administrator rights are needed: run the installer elevated"},
};

// A YAML scalar in double quotes: backslashes and quotes escaped, control characters dropped.
std::string YamlText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

std::string WingetText(const InstallerFacts& f) {
  std::string t;
  t += "# winget installer manifest entry for " + f.fileName + " (qrxsfx manifest)\n";
  t += "# InstallerUrl: where the installer is published\n";
  t += "InstallerType: exe\n";
  t += "InstallerSha256: " + f.sha256 + "\n";
  t += "InstallModes:\n  - interactive\n  - silent\n  - silentWithProgress\n";
  if (f.scope == "user" || f.scope == "machine") t += "Scope: " + f.scope + "\n";
  t += "InstallerSwitches:\n";
  t += "  Silent: -sq\n";
  t += "  SilentWithProgress: -s2 -sq\n";
  t += "  InstallLocation: -d\"<INSTALLPATH>\"\n";
  t += "  Log: -sl\"<LOGPATH>\"\n";
  // -sq never asks for elevation: winget must start it elevated when the
  // destination needs administrator rights.
  t += std::string("ElevationRequirement: ") + (f.machineWide ? "elevationRequired" : "elevatesSelf") + "\n";
  if (!f.appId.empty()) {
    // The entry the installer writes: winget finds the installed version by it.
    if (f.scope == "ask" || f.scope.empty()) {
      t += "# per user with -sq /CURRENTUSER, for all users with -sq /ALLUSERS: a Custom switch or two Scope entries\n";
    }
    t += "UpgradeBehavior: install\n";
    t += "AppsAndFeaturesEntries:\n";
    t += "  - DisplayName: " + YamlText(f.displayName.empty() ? f.appId : f.displayName) + "\n";
    if (!f.publisher.empty()) t += "    Publisher: " + YamlText(f.publisher) + "\n";
    if (!f.displayVersion.empty()) t += "    DisplayVersion: " + YamlText(f.displayVersion) + "\n";
    t += "    ProductCode: " + f.appId + "\n";
  }
  t += "# 0 is the only success code: every other code means something was not installed\n";
  t += "InstallerSuccessCodes: []\n";
  t += "ExpectedReturnCodes:\n";
  for (const ReturnCode& c : kWingetCodes) {
    t += "  - InstallerReturnCode: " + std::to_string(c.code) + "  # " + c.meaning + "\n";
    t += std::string("    ReturnResponse: ") + c.winget + "\n";
  }
  return t;
}

std::string PackageName(const std::string& fileName) {
  std::string name = fileName;
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

// `text` in PowerShell's single quotes, which double a quote inside them.
std::string PowerShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The installer's name as the first word of a command line: quoted when it holds a blank.
std::string CommandName(const std::string& fileName) {
  return fileName.find_first_of(" \t") == std::string::npos ? fileName : "\"" + fileName + "\"";
}

std::string ChocolateyText(const InstallerFacts& f) {
  std::string t;
  t += "# chocolateyInstall.ps1 for " + f.fileName + " (qrxsfx manifest)\n";
  t += "# -sm gives the Windows Installer codes Chocolatey knows: 3010 and 1641 mean installed, restart needed\n";
  t += "$packageArgs = @{\n";
  t += "  packageName    = " + PowerShellQuoted(PackageName(f.fileName)) + "\n";
  t += "  fileType       = 'exe'\n";
  t += "  file           = Join-Path $toolsDir " + PowerShellQuoted(f.fileName) + "\n";
  t += "  checksum       = '" + f.sha256 + "'\n";
  t += "  checksumType   = 'sha256'\n";
  t += "  silentArgs     = \"-sq -sm -sl`\"$($env:TEMP)\\" + PackageName(f.fileName) + ".install.log`\"\"\n";
  t += "  validExitCodes = @(0, 3010, 1641)\n";
  t += "}\n";
  t += "Install-ChocolateyInstallPackage @packageArgs\n";
  return t;
}

std::string IntuneText(const InstallerFacts& f) {
  std::string t;
  t += "# Intune Win32 app for " + f.fileName + " (qrxsfx manifest)\n";
  t += "install command: " + CommandName(f.fileName) + " -sq -sm\n";
  t += std::string("install behavior: ") + (f.machineWide ? "System" : "User") + "\n";
  t += "sha256: " + f.sha256 + "\n";
  t += "return codes:\n";
  t += "  0 success\n";
  t += "  3010 softReboot\n";
  t += "  1641 hardReboot\n";
  t += "  1602 failed (cancelled)\n";
  t += "  1603 failed\n";
  t += "  112 failed (disk full)\n";
  t += "  740 failed (administrator rights needed: install behavior System)\n";
  t += "log: %TEMP%\\" + PackageName(f.fileName) + ".log when the run fails (C:\\Windows\\Temp under System)\n";
  if (!f.appId.empty()) {
    const std::string root = f.machineWide ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    t += "uninstall command: the entry's QuietUninstallString (\"<install folder>\\uninstall.exe\" /UNINSTALL -sq)\n";
    t += "detection rule: registry " + root + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
         f.appId + (f.displayVersion.empty() ? std::string(" exists") : ", value DisplayVersion equals " + f.displayVersion) +
         "\n";
  }
  return t;
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

}  // namespace

std::string InstallManifestText(ManifestFormat format, const InstallerFacts& facts) {
  switch (format) {
    case ManifestFormat::kWinget: return WingetText(facts);
    case ManifestFormat::kChocolatey: return ChocolateyText(facts);
    case ManifestFormat::kIntune: return IntuneText(facts);
  }
  return {};
}

bool IsMachineWideDestination(const std::string& destination, bool tempMode) {
  if (tempMode) return false;
  for (const char* variable : {"%LOCALAPPDATA%", "%APPDATA%", "%USERPROFILE%", "%TEMP%", "%TMP%"}) {
    if (ContainsNoCase(destination, variable)) return false;
  }
  return true;
}

}  // namespace qrxsfx
