// ShellShortcutSystem over the file-attribute, path and shell calls.
#include "installer/shortcut_system_win32.h"

#include <windows.h>
#include <shlobj.h>

#include "engine/output_files.h"
#include "foundation/file_attributes.h"
#include "foundation/path_system.h"
#include "foundation/text_win32_cast.h"
#include "foundation/text_format.h"
#include "installer/dialog_text.h"
#include "installer/main_dialog_window_win32.h"
#include "installer/shell_folder.h"
#include "installer/registration_win32.h"
#include "installer/shortcut_file.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "session/sfx_session.h"

namespace qrx {

// Connects the Shortcut command to the file system and the shell. The CreateScriptShortcut that
// takes only the items makes a stateless ShellShortcutSystem and passes it, with the session's
// hand-over, to the overload that derives the link. KindOf rules out a failed lookup before it
// tests the directory bit, since the bits mean nothing then.
PathKind ShellShortcutSystem::KindOf(const std::u16string& path) {
  const std::uint32_t attributes = FileAttributesOf(path);
  if (attributes == kInvalidFileAttributes) return PathKind::Missing;
  return (attributes & kAttributeDirectory) ? PathKind::Folder : PathKind::File;
}

std::u16string ShellShortcutSystem::FullPath(const std::u16string& path) { return FullPathName(path); }

std::u16string ShellShortcutSystem::ShellFolder(int csidl) { return GetShellFolder(csidl); }

void ShellShortcutSystem::CreateParentFolders(const std::u16string& path) { CreateFolderChain(path, true); }

// The qualification is needed: without it the name would find this member and call itself without
// end.
void ShellShortcutSystem::CreateShortcutFile(const ShortcutFileRequest& request) { qrx::CreateShortcutFile(request); }

void ShellShortcutSystem::NotifyFolderChanged(const std::u16string& folder) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, folder.c_str(), nullptr);
}

void CreateScriptShortcut(const std::vector<std::u16string>& items) {
  ShellShortcutSystem system;
  std::u16string link;
  std::u16string target;
  const SfxSession& session = Session();
  const ShortcutOutcome outcome =
      CreateScriptShortcut(system, session.handover, items, &link, ShortcutsForAllUsers(session), &target);
  if (outcome == ShortcutOutcome::kHandedOn) NoteInstallShortcut(link, target);
  if (outcome != ShortcutOutcome::kSubfolderOutside && outcome != ShortcutOutcome::kTargetTooLong) return;
  // A refused line is logged, not counted as an error: the run goes on.
  AppendLogText(false, FormatMessageText(IDS_CANNOTCREATE, ShortenedForLog(link)));
  if (outcome == ShortcutOutcome::kTargetTooLong) {
    AppendLogText(false, FormatText(LoadMessageText(IDS_MAXPATHLIMIT), static_cast<int>(kMaxShellPathUnits)));
  }
}

}  // namespace qrx
