// The shortcut's path, target, arguments and properties from the script items.
#include "installer/shortcut_command.h"

#include <utility>

#include "foundation/path_name.h"
#include "installer/app_registration.h"
#include "foundation/text_char_class.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Derives one shell link from a script line and has ShortcutSystem write it. CreateScriptShortcut
// picks the folder by the kind letter, parts the target from its arguments, builds the link's
// path, creates the folders above it, then writes the link and notifies the shell. The enumerators
// are positions in the line, so their order must match the script's item order. Kind and target
// are required; the others are tested through Item, which gives an empty text for a short line.
enum ShortcutItem : std::size_t { kKind, kTarget, kSubfolder, kDescription, kLinkName, kIcon };

// The item when the line has it, else the empty text.
std::u16string_view Item(const std::vector<std::u16string>& items, ShortcutItem index) {
  return index < items.size() ? std::u16string_view(items[index]) : std::u16string_view();
}

const std::u16string& HandoverFolder(const ElevationHandover& handover, int csidl) {
  switch (csidl) {
    case kCsidlPrograms: return handover.shortcut_folder_programs;
    case kCsidlStartup: return handover.shortcut_folder_startup;
    default: return handover.shortcut_folder_desktop;
  }
}

void TrimTrailingSpaces(std::u16string& text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
}

}  // namespace

void SplitTargetArguments(ShortcutSystem& system, std::u16string& target, std::u16string& arguments) {
  arguments.clear();
  if (!target.empty() && target[0] == u'"') {
    const std::size_t close = target.find(u'"', 1);
    if (close == std::u16string::npos) return;
    // Taken before `target` is overwritten. The text after the quote is kept as it stands: «"a
    // b.exe" /s» gives « /s» with its space.
    arguments = target.substr(close + 1);
    target = target.substr(1, close - 1);
    return;
  }
  // An existing file or folder whose name contains spaces is thus never cut.
  if (system.KindOf(target) != PathKind::Missing) return;
  std::size_t split = std::u16string::npos;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] != u' ' && target[i] != u'/') continue;
    // The loop goes on after a hit, so the last match wins. If both «C:\a» and «C:\a b.exe» are
    // files, «C:\a b.exe -x» splits at 10, not at 4. Folders do not count.
    if (system.KindOf(target.substr(0, i)) == PathKind::File) split = i;
  }
  if (split == std::u16string::npos) return;
  // A slash is part of the arguments, while separating spaces are dropped.
  if (target[split] == u'/') {
    arguments = target.substr(split);
  } else {
    const std::size_t first = target.find_first_not_of(u' ', split);
    if (first != std::u16string::npos) arguments = target.substr(first);
  }
  target.resize(split);
  // Windows ignores trailing spaces in a file name, so the split can fall on the slash of «a.exe
  // /s» and leave «a.exe » here.
  TrimTrailingSpaces(target);
}

bool IsInsideShortcutFolder(std::u16string_view subfolder) {
  if (subfolder.empty()) return true;
  auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  if (isSeparator(subfolder.front()) || subfolder.find(u':') != std::u16string_view::npos) return false;
  if (isSeparator(subfolder.back())) subfolder.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < subfolder.size() && !isSeparator(subfolder[end])) ++end;
    const std::u16string_view part = subfolder.substr(start, end - start);
    // Empty, or only dots and blanks: a step up, this folder, or a name the
    // system trims to one of them.
    if (part.find_first_not_of(u". ") == std::u16string_view::npos) return false;
    if (end == subfolder.size()) return true;
    start = end + 1;
  }
}

int ShortcutFolderCsidl(const std::u16string& kindItem) {
  // Only the first letter counts, in either case.
  const char16_t kind = kindItem.empty() ? u'\0' : UpperChar(kindItem[0]);
  if (kind == u'P') return kCsidlPrograms;
  if (kind == u'T') return kCsidlStartup;
  return kCsidlDesktopDirectory;
}

ShortcutOutcome CreateScriptShortcut(ShortcutSystem& system, const ElevationHandover& handover,
                                     const std::vector<std::u16string>& items, std::u16string* linkOut, bool allUsers,
                                     std::u16string* targetOut) {
  if (items.size() < 2) return ShortcutOutcome::kTooFewItems;
  int csidl = ShortcutFolderCsidl(items[kKind]);
  // The installing user's folders are not everyone's: for all users the shell names the common ones.
  std::u16string folder;
  if (allUsers) csidl = ScopedShortcutCsidl(csidl, InstallScope::Machine);
  else folder = HandoverFolder(handover, csidl);

  std::u16string target = items[kTarget];
  std::u16string arguments;
  SplitTargetArguments(system, target, arguments);

  ShortcutFileRequest request;
  if (!Item(items, kIcon).empty()) request.icon_file = system.FullPath(items[kIcon]);
  request.target = system.FullPath(target);

  if (folder.empty()) folder = system.ShellFolder(csidl);
  AddTrailingSeparator(folder);
  if (!Item(items, kSubfolder).empty()) {
    folder += items[kSubfolder];
    AddTrailingSeparator(folder);
  }
  // `folder` stays as it is from here on: it is the folder the shell is told of.

  // The name as written: a "/" in the target counts as a separator here too.
  const std::u16string& named = Item(items, kLinkName).empty() ? items[kTarget] : items[kLinkName];
  request.link = folder;
  request.link += NamePart(named);
  if (!HasExtension(request.link, u"lnk")) request.link += u".lnk";
  if (linkOut) *linkOut = request.link;
  if (!IsInsideShortcutFolder(Item(items, kSubfolder))) return ShortcutOutcome::kSubfolderOutside;
  if (request.target.size() > kMaxShellPathUnits) return ShortcutOutcome::kTargetTooLong;
  system.CreateParentFolders(request.link);

  request.working_folder = request.target;
  RemoveNamePart(request.working_folder);
  request.description = Item(items, kDescription);
  request.arguments = std::move(arguments);
  system.CreateShortcutFile(request);
  if (!folder.empty()) system.NotifyFolderChanged(folder);
  if (targetOut) *targetOut = request.target;
  return ShortcutOutcome::kHandedOn;
}

}  // namespace qrx
