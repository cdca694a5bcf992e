// What goes into the uninstall record from one run: the files and folders
// the run's install journal says it created or replaced inside the
// destination, each file with the size and time it has now, and the
// shortcuts the run made.
#pragma once

#include <string>
#include <vector>

#include "installer/uninstall_removal.h"

namespace qrx {

class InstallJournal;

class RegistrationJournal {
 public:
  // Starts for an installation into `destination` (a full path); empty: no registration.
  void Begin(const std::u16string& destination);
  const std::u16string& Destination() const { return destination_; }
  // A shortcut file the run made (full path) and what it points to.
  void NoteShortcut(const std::u16string& link, const std::u16string& target);
  // The first shortcut's target, or empty.
  const std::u16string& FirstShortcutTarget() const { return first_target_; }

  // Adds the journal's created and replaced files and created folders that
  // lie inside the destination (relative to it), and the shortcuts; sets
  // destination_created when the run created the destination itself. A name
  // that is gone, or is now a folder where a file was written, is left out.
  void AddTo(UninstallRecord& record, const InstallJournal& journal, UninstallFileSystem& system) const;

 private:
  std::u16string destination_;
  std::vector<std::u16string> shortcuts_;
  std::u16string first_target_;
};

// The journal of the running installation.
RegistrationJournal& CurrentRegistrationJournal();

}  // namespace qrx
