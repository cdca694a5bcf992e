// What the Setup, Presetup and Shortcut lines of a script point to, found
// with the module's own splitting rules, with the archive's members standing
// in for the destination folder the module runs them in.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qrxsfx {

// The archive's names, compared as Windows compares file names.
class MemberIndex {
 public:
  explicit MemberIndex(const std::vector<std::string>& members);
  // `name` is relative to the destination, with "\" or "/" between components.
  bool HasFile(const std::u16string& name) const;
  bool HasFolder(const std::u16string& name) const;

 private:
  // Keys of the file members, and of every member: a folder is a folder
  // member or the start of a longer key. Keeping only the members' own keys
  // keeps the index as large as the names, however deep they nest.
  std::set<std::u16string> files_, all_;
};

// The program a Setup or Presetup command line starts (the module's split).
std::u16string SetupProgramOf(const std::u16string& commandLine);

// The file a Shortcut target item points to once its arguments are split off
// (the module's split, with the members as the files that exist).
std::u16string ShortcutTargetOf(const std::u16string& item, const MemberIndex& members);

// Whether `name` is a relative name inside the destination that the archive
// must supply: not absolute, no drive, no "..", no environment variable.
bool IsArchiveRelative(const std::u16string& name);

// Whether the ".." parts of a relative `name` climb above the folder it is
// relative to (also ".. " and "...", which Windows takes for ".." once it
// drops trailing dots and spaces).
bool ClimbsOut(const std::u16string& name);

// Whether `name` starts at a root of its own: a separator, a drive or a
// network path.
bool IsRooted(const std::u16string& name);

}  // namespace qrxsfx
