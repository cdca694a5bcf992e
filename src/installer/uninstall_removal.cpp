// Removing what an uninstall record names, and nothing else.
#include "installer/uninstall_removal.h"

#include <algorithm>

#include "foundation/path_name.h"
#include "foundation/text_char_class.h"

namespace qrx {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::size_t Depth(const std::u16string& path) {
  return static_cast<std::size_t>(std::count_if(path.begin(), path.end(), IsSeparator));
}

// Positions in `paths`, the deepest paths first and paths of one depth in
// their own order (a counting sort by depth).
std::vector<std::uint32_t> DeepestFirst(const std::vector<std::u16string>& paths) {
  std::vector<std::uint32_t> depths(paths.size());
  std::uint32_t deepest = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    depths[i] = static_cast<std::uint32_t>(Depth(paths[i]));
    deepest = std::max(deepest, depths[i]);
  }
  // next[d]: where the next path with depth deepest - d goes.
  std::vector<std::uint32_t> next(std::size_t{deepest} + 2);
  for (const std::uint32_t depth : depths) ++next[deepest - depth + 1];
  for (std::size_t d = 1; d < next.size(); ++d) next[d] += next[d - 1];
  std::vector<std::uint32_t> order(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) order[next[deepest - depths[i]]++] = static_cast<std::uint32_t>(i);
  return order;
}

bool IsOwnFile(const std::u16string& relative) {
  return EqualsAsciiNoCase(relative, kUninstallerName) || EqualsAsciiNoCase(relative, kUninstallRecordName);
}

std::u16string ParentOf(const std::u16string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

// Whether a folder between `destination` and the file at `relative` is a link.
bool PassesThroughLink(const std::u16string& destination, const std::u16string& relative,
                       UninstallFileSystem& system) {
  for (std::size_t i = 0; i < relative.size(); ++i) {
    if (IsSeparator(relative[i]) && system.StateOf(JoinPath(destination, std::u16string_view(relative).substr(0, i))).is_link) return true;
  }
  return false;
}

void RemoveIfUnchanged(const RecordedFile& item, const std::u16string& path, UninstallFileSystem& system,
                       UninstallOutcome& outcome) {
  const PathState state = system.StateOf(path);
  if (!state.exists) {
    outcome.missing.push_back(path);
  } else if (state.is_folder || state.is_link || state.size != item.size || state.modified != item.modified) {
    outcome.changed.push_back(path);
  } else if (system.RemoveFile(path)) {
    outcome.removed.push_back(path);
  } else {
    outcome.failed.push_back(path);
  }
}

// The shortcut folder `path` lies below, or nullptr.
const std::u16string* ShortcutRootOf(const std::u16string& path, const std::vector<std::u16string>& shortcutFolders) {
  for (const std::u16string& root : shortcutFolders) {
    if (LiesBelowFolder(path, root)) return &root;
  }
  return nullptr;
}

// The empty folders above a removed shortcut, while they lie below one of
// the shortcut folders. A link there is left with all above it.
void RemoveEmptyShortcutFolders(const std::u16string& shortcut, const std::vector<std::u16string>& shortcutFolders,
                                UninstallFileSystem& system, UninstallOutcome& outcome) {
  for (std::u16string folder = ParentOf(shortcut);; folder = ParentOf(folder)) {
    if (!ShortcutRootOf(folder, shortcutFolders) || system.StateOf(folder).is_link ||
        !system.RemoveEmptyFolder(folder)) {
      return;
    }
    outcome.folders_removed.push_back(folder);
  }
}

}  // namespace

UninstallOutcome RemoveRecordedItems(const UninstallRecord& record, const std::u16string& destination,
                                     const std::vector<std::u16string>& shortcutFolders,
                                     UninstallFileSystem& system) {
  UninstallOutcome outcome;
  for (const RecordedFile& file : record.files) {
    if (!IsContainedRelativePath(file.path) || IsOwnFile(file.path)) continue;
    const std::u16string path = JoinPath(destination, file.path);
    if (PassesThroughLink(destination, file.path, system)) {
      outcome.changed.push_back(path);
      continue;
    }
    RemoveIfUnchanged(file, path, system, outcome);
  }
  for (const RecordedFile& shortcut : record.shortcuts) {
    const std::u16string* root = ShortcutRootOf(shortcut.path, shortcutFolders);
    if (!root) continue;
    std::u16string rootFolder = *root;
    while (!rootFolder.empty() && IsSeparator(rootFolder.back())) rootFolder.pop_back();
    if (PassesThroughLink(rootFolder, shortcut.path.substr(rootFolder.size() + 1), system)) {
      outcome.changed.push_back(shortcut.path);
      continue;
    }
    const std::size_t removedBefore = outcome.removed.size();
    RemoveIfUnchanged(shortcut, shortcut.path, system, outcome);
    if (outcome.removed.size() > removedBefore) RemoveEmptyShortcutFolders(shortcut.path, shortcutFolders, system, outcome);
  }
  std::vector<std::u16string> folders;
  for (const std::u16string& folder : record.folders) {
    if (IsContainedRelativePath(folder) && !PassesThroughLink(destination, folder, system)) folders.push_back(folder);
  }
  for (const std::uint32_t at : DeepestFirst(folders)) {
    const std::u16string& folder = folders[at];
    const std::u16string path = JoinPath(destination, folder);
    const PathState state = system.StateOf(path);
    // A link standing where the folder was is not the installation's, even an empty one.
    if (state.exists && state.is_folder && !state.is_link && system.RemoveEmptyFolder(path)) {
      outcome.folders_removed.push_back(path);
    }
  }
  return outcome;
}

}  // namespace qrx
