// Registration of an installed program in the system's list of installed
// programs: the rules for its key name, the scope an installation runs in,
// and the values of its entry. Pure rules; the registry, the shell folders
// and the files are written by registration_win32.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/sfx_session.h"

namespace qrx {

// The key the entries live under, in HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
inline constexpr char16_t kUninstallKeyBase[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The switch that makes the module the uninstaller of the folder it lies in.
inline constexpr char16_t kUninstallSwitch[] = u"/UNINSTALL";
inline constexpr std::size_t kAppIdLimit = 128;

// Letters, digits, ".", "-" and "_", 1 to 128 of them: a single key name
// that can never name another key's path.
bool IsValidAppId(std::u16string_view appId);

// "user", "machine" or "ask", without case; Unset for anything else.
InstallScope ParseScopeValue(std::u16string_view value);

// Whether the script asks for registration or a scope at all. Without
// either, nothing of this feature acts and switches that choose a scope are
// ignored.
bool UsesScopes(const SfxSession& session);

// The scope in force: a switch wins over the script; without either, an
// installation with an AppId is for the machine (the default destination
// under Program Files, as without registration). Ask takes `askedForAllUsers`.
InstallScope DecideScope(const SfxSession& session, bool askedForAllUsers);

// The preselected answer to the scope question: all users only for an administrator.
inline bool AskDefaultIsAllUsers(bool isAdministrator) { return isAdministrator; }

// The folder a relative Path is placed in for a per-user installation,
// before the environment is expanded.
inline constexpr char16_t kUserProgramsBase[] = u"%LOCALAPPDATA%\\Programs\\";

// The shell folder (CSIDL) a shortcut of `csidl` goes to in `scope`: the
// all-users desktop, programs and startup folders for a machine install.
int ScopedShortcutCsidl(int csidl, InstallScope scope);

struct EntryValue {
  std::u16string name;
  bool is_number = false;
  std::u16string text;
  std::uint32_t number = 0;
};

struct EntryFacts {
  std::u16string title;
  std::u16string version;
  std::u16string publisher;
  std::u16string destination;  // full path, no trailing separator
  std::u16string display_icon;  // the first shortcut's target, or empty for the uninstaller
  std::uint32_t size_kib = 0;
};

// The values of the entry, in the order they are written. DisplayName falls
// back on the AppId when the script has no Title; empty version and
// publisher are left out.
std::vector<EntryValue> UninstallEntryValues(const std::u16string& appId, const EntryFacts& facts);

// «"<destination>\uninstall.exe" /UNINSTALL», with « -sq» for the quiet form.
std::u16string UninstallCommand(std::u16string_view destination, bool quiet);

}  // namespace qrx
