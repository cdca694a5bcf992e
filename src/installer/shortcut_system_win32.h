// The Shortcut command's system services on Windows: file lookups, full
// paths, the shell folders, folder creation, the link writer and the shell's
// change notification.
#pragma once

#include <string>
#include <vector>

#include "installer/shortcut_command.h"

namespace qrx {

class ShellShortcutSystem final : public ShortcutSystem {
 public:
  PathKind KindOf(const std::u16string& path) override;
  std::u16string FullPath(const std::u16string& path) override;
  std::u16string ShellFolder(int csidl) override;
  void CreateParentFolders(const std::u16string& path) override;
  void CreateShortcutFile(const ShortcutFileRequest& request) override;
  void NotifyFolderChanged(const std::u16string& folder) override;
};

// One Shortcut line of the script, with the session's hand-over folders.
void CreateScriptShortcut(const std::vector<std::u16string>& items);

}  // namespace qrx
