// The uninstall record's part of one run.
#include "installer/registration_journal.h"

#include "engine/install_journal.h"
#include "foundation/text_compare.h"

namespace qrx {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string WithoutTrailingSeparators(std::u16string path) {
  while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
  return path;
}

}  // namespace

void RegistrationJournal::Begin(const std::u16string& destination) {
  destination_ = WithoutTrailingSeparators(destination);
  shortcuts_.clear();
  first_target_.clear();
}

void RegistrationJournal::NoteShortcut(const std::u16string& link, const std::u16string& target) {
  if (link.empty() || destination_.empty()) return;
  if (shortcuts_.empty()) first_target_ = target;
  shortcuts_.push_back(link);
}

void RegistrationJournal::AddTo(UninstallRecord& record, const InstallJournal& journal,
                                UninstallFileSystem& system) const {
  for (const JournalEntry& entry : journal.Entries()) {
    const std::u16string path = WithoutTrailingSeparators(entry.path);
    if (entry.action == JournalAction::kCreatedFolder && CompareNoCase(path, destination_) == 0) {
      record.destination_created = true;
      continue;
    }
    if (!LiesBelowFolder(path, destination_)) continue;
    const std::u16string relative = path.substr(destination_.size() + 1);
    const PathState now = system.StateOf(path);
    if (!now.exists || now.is_link) continue;
    if (entry.action == JournalAction::kCreatedFolder) {
      if (now.is_folder) record.NoteFolder(relative);
    } else if (!now.is_folder) {
      record.NoteFile({relative, now.size, now.modified});
    }
  }
  for (const std::u16string& link : shortcuts_) {
    const PathState now = system.StateOf(link);
    if (now.exists && !now.is_folder) record.NoteShortcut({link, now.size, now.modified});
  }
}

RegistrationJournal& CurrentRegistrationJournal() {
  static RegistrationJournal journal;
  return journal;
}

}  // namespace qrx
