// Registration of an installation on Windows: the scope decision at dialog
// start, the journal hooks the extraction and the shortcuts call, and, after
// a successful installation, uninstall.exe, its record and the entry in the
// list of installed programs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "installer/registry.h"
#include "installer/uninstall_removal.h"
#include "session/sfx_session.h"

namespace qrx {

// Whether this process has administrator rights (an elevated token).
bool IsProcessElevated();

// A machine-wide installation in a process without administrator rights:
// it is handed to an elevated instance before anything is written.
bool NeedsElevationForScope(const SfxSession& session);

// After the settings pass: fixes session.scope, asking at Scope=ask when
// the run shows its dialog (a silent run takes the preselected answer).
void DecideInstallScope(HWND dialog);

// The shell folders shortcuts of `scope` lie in (desktop, programs,
// startup), the per-user ones for User.
std::vector<std::u16string> ScopeShortcutFolders(InstallScope scope);
// The folders of both scopes, the user's first: where a recorded shortcut may lie.
std::vector<std::u16string> AllShortcutFolders();

// Whether shortcuts go to the all-users folders.
inline bool ShortcutsForAllUsers(const SfxSession& session) { return session.scope == InstallScope::Machine; }

// The installation into the current directory begins (what the run writes is
// in the session's install journal); a shortcut was asked of the shell.
void BeginRegistrationJournal();
void NoteInstallShortcut(const std::u16string& link, const std::u16string& target);

// After the installation and Setup: when the script asks for registration
// and the run succeeded, writes uninstall.exe and its record into the
// destination (merged with the record of an earlier version there) and the
// entry. Failures leave no entry and are logged.
void RegisterInstallation();

// The file system of the uninstaller and of the journal.
class SystemUninstallFileSystem final : public UninstallFileSystem {
 public:
  PathState StateOf(const std::u16string& path) override;
  bool RemoveFile(const std::u16string& path) override;
  bool RemoveEmptyFolder(const std::u16string& path) override;
};

// `folder` with every component in its long form (a folder given by its
// short name is named as Explorer shows it); `folder` itself when it cannot
// be resolved.
std::u16string LongFolderName(const std::u16string& folder);

// Whether the entry `key` under `root` has an InstallLocation that names
// `folder` (given in its long form), compared without case.
bool EntryNamesFolder(RegistryRoot root, const std::u16string& key, const std::u16string& folder);

// Reads a whole file of at most `limit` bytes; false when it cannot.
bool ReadWholeFile(const std::u16string& path, std::size_t limit, std::string& bytes);

}  // namespace qrx
