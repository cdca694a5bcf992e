// The module's target rules for the setup program and the shortcut, over the
// archive's member names.
#include "qrxsfx/setup_targets.h"

#include "foundation/text_char_class.h"
#include "foundation/text_convert.h"
#include "installer/setup_program.h"
#include "installer/shortcut_command.h"
#include "qrxsfx/windows_names.h"

namespace qrxsfx {
namespace {

// Answers whether a name written in a script stands for a member of the archive. MemberIndex turns
// the UTF-8 member names into two sets of keys, and Key gives a queried name the same form, so a
// lookup is a plain set search. ShortcutTargetOf hands these sets to the module's splitting code
// through MemberShortcutSystem, which plays the destination folder. SetupProgramOf and
// IsArchiveRelative work on the text alone and need no index.
std::u16string Key(const std::u16string& name) {
  // Leading ".\" pairs and trailing separators go first, so ".\bin\" and "bin" give one key.
  std::u16string relative = name;
  while (relative.size() >= 2 && relative[0] == u'.' && qrx::IsPathSeparator(relative[1])) relative.erase(0, 2);
  while (!relative.empty() && qrx::IsPathSeparator(relative.back())) relative.pop_back();
  return WindowsNameKey(qrx::WideToUtf8(relative));
}

// ".." itself, or what Windows takes for it once it drops trailing dots and
// spaces (".. ", "...").
bool IsParentPart(std::u16string_view part) {
  std::size_t kept = part.size();
  while (kept > 0 && (part[kept - 1] == u'.' || part[kept - 1] == u' ')) --kept;
  return kept == 0 && part.substr(0, 2) == u"..";
}

// A part that names nothing: empty, or "." (also ". ").
bool IsEmptyPart(std::u16string_view part) {
  std::size_t kept = part.size();
  while (kept > 0 && (part[kept - 1] == u'.' || part[kept - 1] == u' ')) --kept;
  return kept == 0 && !IsParentPart(part);
}

}  // namespace

MemberIndex::MemberIndex(const std::vector<std::string>& members) {
  for (const std::string& member : members) {
    const bool folder = !member.empty() && member.back() == '/';
    std::u16string wide;
    qrx::Utf8ToWide(member, wide);
    std::u16string key = Key(wide);
    if (!folder) files_.insert(key);
    all_.insert(std::move(key));
  }
}

bool MemberIndex::HasFile(const std::u16string& name) const { return files_.count(Key(name)) != 0; }

bool MemberIndex::HasFolder(const std::u16string& name) const {
  const std::u16string key = Key(name);
  if (all_.count(key) != 0 && files_.count(key) == 0) return true;
  // Every parent of a member is a folder of the destination too.
  const std::u16string parent = key + u'\\';
  auto found = all_.lower_bound(parent);
  return found != all_.end() && found->compare(0, parent.size(), parent) == 0;
}

std::u16string SetupProgramOf(const std::u16string& commandLine) { return qrx::SplitSetupCommand(commandLine).program; }

namespace {

// The destination as the shortcut derivation sees it: the archive's members.
class MemberShortcutSystem final : public qrx::ShortcutSystem {
 public:
  explicit MemberShortcutSystem(const MemberIndex& members) : members_(members) {}
  qrx::PathKind KindOf(const std::u16string& path) override {
    return members_.HasFile(path) ? qrx::PathKind::File
           : members_.HasFolder(path) ? qrx::PathKind::Folder : qrx::PathKind::Missing;
  }
  // The path stays as given, since a real full path would match no key in the index.
  std::u16string FullPath(const std::u16string& path) override { return path; }
  std::u16string ShellFolder(int) override { return {}; }
  void CreateParentFolders(const std::u16string&) override {}
  void CreateShortcutFile(const qrx::ShortcutFileRequest&) override {}
  void NotifyFolderChanged(const std::u16string&) override {}

 private:
  const MemberIndex& members_;
};

}  // namespace

std::u16string ShortcutTargetOf(const std::u16string& item, const MemberIndex& members) {
  MemberShortcutSystem system(members);
  std::u16string target = item, arguments;
  qrx::SplitTargetArguments(system, target, arguments);
  return target;
}

bool IsArchiveRelative(const std::u16string& name) {
  if (name.empty() || qrx::IsPathSeparator(name[0]) || name.find(u'%') != std::u16string::npos) return false;
  if (name.size() >= 2 && name[1] == u':') return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || qrx::IsPathSeparator(name[i])) {
      if (IsParentPart(std::u16string_view(name).substr(start, i - start))) return false;
      start = i + 1;
    }
  }
  return true;
}

bool ClimbsOut(const std::u16string& name) {
  long depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !qrx::IsPathSeparator(name[i])) continue;
    const std::u16string_view part(name.data() + start, i - start);
    start = i + 1;
    if (IsParentPart(part)) {
      if (--depth < 0) return true;
    } else if (!IsEmptyPart(part)) {
      ++depth;
    }
  }
  return false;
}

bool IsRooted(const std::u16string& name) {
  return (!name.empty() && qrx::IsPathSeparator(name[0])) || (name.size() >= 2 && name[1] == u':');
}

}  // namespace qrxsfx
