// The Shortcut command: from its list items (kind, target with arguments,
// subfolder, description, link name, icon) it derives the link's path and
// properties and has a shell link written. The derivation is here; the file
// system and the shell sit behind ShortcutSystem (shortcut_system_win32.cpp
// on Windows, fakes in tests). Nothing is reported here: the caller logs a
// refused line; a shortcut the system cannot make is simply missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/script_host.h"

namespace qrx {

struct ElevationHandover;

// The shell folders a shortcut can go to (CSIDL values).
inline constexpr int kCsidlPrograms = 0x02;
inline constexpr int kCsidlStartup = 0x07;
inline constexpr int kCsidlDesktopDirectory = 0x10;

enum class PathKind { Missing, File, Folder };

// Everything a shell link gets. Empty texts are not set on the link, except
// the icon location, which is always set (index 0).
struct ShortcutFileRequest {
  std::u16string target;
  std::u16string link;
  std::u16string working_folder;
  std::u16string description;
  std::u16string icon_file;
  std::u16string arguments;
};

class ShortcutSystem {
 public:
  virtual ~ShortcutSystem() = default;
  // Relative names are taken from the current directory (the destination).
  virtual PathKind KindOf(const std::u16string& path) = 0;
  virtual std::u16string FullPath(const std::u16string& path) = 0;
  // GetShellFolder: the folder's path, or "unknown_folder".
  virtual std::u16string ShellFolder(int csidl) = 0;
  // Creates the missing folders above `path`, not `path` itself.
  virtual void CreateParentFolders(const std::u16string& path) = 0;
  virtual void CreateShortcutFile(const ShortcutFileRequest& request) = 0;
  // Tells the shell that the folder's contents changed.
  virtual void NotifyFolderChanged(const std::u16string& folder) = 0;
};

// Separates the file a shortcut points to from its arguments. A quoted
// target ends at its closing quote; otherwise the longest text before a
// space or "/" that names an existing file is the target, unless the whole
// text already names something that exists. Without a split `target` stays
// as it is and `arguments` is empty.
void SplitTargetArguments(ShortcutSystem& system, std::u16string& target, std::u16string& arguments);

// Whether a Shortcut's subfolder item (item 2) names a folder inside the
// kind's folder: refused are an absolute item (a leading "\" or "/"), a
// drive or any other ":", "\\" (an empty part) and a part made only of dots
// and blanks (".", "..", and the forms Windows trims to them). "/" separates
// parts as "\" does; one separator may end the item. The empty item (no
// subfolder) is inside. The module and the distributor's checker share this.
bool IsInsideShortcutFolder(std::u16string_view subfolder);

// What became of a Shortcut line.
enum class ShortcutOutcome {
  kHandedOn,          // the link was handed to the system (which may still fail silently)
  kTooFewItems,       // fewer than two items: the line does nothing
  kSubfolderOutside,  // the subfolder item leads out of the kind's folder: nothing is made
  kTargetTooLong,     // the target's full path is longer than the shell takes: nothing is made
};

// The CSIDL of the kind letter in item 0: "P" programs, "T" startup, anything
// else (and the empty item) the desktop.
int ShortcutFolderCsidl(const std::u16string& kindItem);

// One Shortcut line with at least two items. The folder of the kind comes
// from the hand-over when an installing process filled it in, else from the
// shell; an installation for all users (`allUsers`) takes the all-users
// folders of the shell instead. `linkOut`, when given, receives the link's
// path (also for a refused line, as far as it was derived); `targetOut` the
// target of a link handed to the shell.
ShortcutOutcome CreateScriptShortcut(ShortcutSystem& system, const ElevationHandover& handover,
                                     const std::vector<std::u16string>& items, std::u16string* linkOut = nullptr,
                                     bool allUsers = false, std::u16string* targetOut = nullptr);

}  // namespace qrx
