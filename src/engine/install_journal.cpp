// Recording and rolling back the install journal.
#include "engine/install_journal.h"

#include "foundation/file_attributes.h"
#include "foundation/path_name.h"
#include "foundation/text_char_class.h"

namespace qrx {

std::size_t InstallJournal::Count(JournalAction action) const {
  std::size_t n = 0;
  for (const JournalEntry& e : entries_) n += e.action == action ? 1 : 0;
  return n;
}

std::u16string InstallJournal::FullPath(const std::u16string& name) const {
  if (base_.empty() || name.empty() || IsFullPath(name) || IsPathSeparator(name[0])) return name;
  return JoinPath(base_, name);
}

RollBackResult RollBackJournal(const InstallJournal& journal) {
  RollBackResult result;
  const std::vector<JournalEntry>& entries = journal.Entries();
  // Files first (all of them, newest first), so that each created folder is
  // empty of this run's files when its turn comes.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->action != JournalAction::kCreatedFile) continue;
    const std::uint32_t attributes = FileAttributesOf(it->path);
    if (attributes == kInvalidFileAttributes) continue;  // already gone (deleted after a failed check)
    if (attributes & kAttributeDirectory) {
      result.left_behind.push_back(it->path);  // a folder stands there now: not this run's file
      continue;
    }
    SetAttributes(it->path, 0);  // a read-only file cannot be deleted
    if (DeleteOutputFile(it->path)) {
      ++result.files_removed;
    } else {
      SetAttributes(it->path, attributes);
      result.left_behind.push_back(it->path);
    }
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->action != JournalAction::kCreatedFolder) continue;
    const std::uint32_t attributes = FileAttributesOf(it->path);
    if (attributes == kInvalidFileAttributes) continue;
    if (!(attributes & kAttributeDirectory)) {
      result.left_behind.push_back(it->path);
      continue;
    }
    if (attributes & kAttributeReadOnly) SetAttributes(it->path, attributes & ~kAttributeReadOnly);
    if (RemoveFolder(it->path)) {
      ++result.folders_removed;
    } else {
      result.left_behind.push_back(it->path);
    }
  }
  return result;
}

}  // namespace qrx
