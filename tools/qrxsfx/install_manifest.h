// What a package maintainer copies into a deployment tool's package
// definition for an installer: its switches for the silent modes, the
// destination and the log, its checksum, its elevation and what its exit codes
// mean. One text per tool; the codes come from the installer's exit-code table
// (docs/running-an-installer.md).
#pragma once

#include <string>

namespace qrxsfx {

enum class ManifestFormat { kWinget, kChocolatey, kIntune };

struct InstallerFacts {
  std::string fileName;      // "setup.exe"
  std::string sha256;        // upper-case hex
  // The script's destination needs administrator rights (Program Files and
  // the like); false for a per-user destination or a temporary folder.
  bool machineWide = true;
  // The script's registration (AppId and the rest; empty: none) and the
  // scope it asks for ("user", "machine", "ask" or empty).
  std::string appId, displayName, displayVersion, publisher, scope;
};

// The text for `format`: YAML for winget (the installer entry of an installer
// manifest), a PowerShell fragment for Chocolatey's chocolateyInstall.ps1, and
// the install command with the return codes for an Intune Win32 app.
std::string InstallManifestText(ManifestFormat format, const InstallerFacts& facts);

// Whether a destination as the script checker shows it needs administrator
// rights: not in TempMode, and not when it names a per-user folder variable
// (%LOCALAPPDATA%, %APPDATA%, %USERPROFILE%, %TEMP%, %TMP%).
bool IsMachineWideDestination(const std::string& destination, bool tempMode);

}  // namespace qrxsfx
