// The uninstaller's decisions: which recorded files and shortcuts are still
// as the installation left them (same size and time: removed) or were
// changed since (kept, and named), and which recorded folders are empty once
// they are gone. The file system sits behind UninstallFileSystem (Win32 calls
// in the module, a map in tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/uninstall_record.h"

namespace qrx {

struct PathState {
  bool exists = false;
  bool is_folder = false;
  std::int64_t size = 0;
  std::uint64_t modified = 0;
  bool is_link = false;  // a symbolic link or junction: what it leads to is not the installation's
};

class UninstallFileSystem {
 public:
  virtual ~UninstallFileSystem() = default;
  virtual PathState StateOf(const std::u16string& path) = 0;
  // Removes a file (clearing a read-only attribute first). False when it stays.
  virtual bool RemoveFile(const std::u16string& path) = 0;
  // Removes a folder only when it is empty. False when it stays.
  virtual bool RemoveEmptyFolder(const std::u16string& path) = 0;
};

struct UninstallOutcome {
  std::vector<std::u16string> removed;  // files and shortcuts, full paths
  std::vector<std::u16string> changed;  // kept: not as the installation left them
  std::vector<std::u16string> missing;  // already gone
  std::vector<std::u16string> failed;   // could not be removed
  std::vector<std::u16string> folders_removed;
};

// Removes what `record` names below `destination` and the shortcuts, then the
// recorded folders that are empty afterwards (deepest first) and the folders
// that held a removed shortcut, up to but not including a shortcut folder.
// The uninstaller and the record themselves are left for the caller, which
// removes them last. `shortcutFolders` are the record's shortcut folders.
// A path that passes through a link or junction below the destination is
// kept: it may lead out of it.
UninstallOutcome RemoveRecordedItems(const UninstallRecord& record, const std::u16string& destination,
                                     const std::vector<std::u16string>& shortcutFolders,
                                     UninstallFileSystem& system);

}  // namespace qrx
