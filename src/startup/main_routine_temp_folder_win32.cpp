// Removal of the temporary folder at wind-down, with the shell's silent delete.
#include <windows.h>

#include "foundation/shell_delete_win32.h"
#include "session/sfx_session.h"
#include "startup/main_routine.h"
#include "startup/main_routine_rules.h"

namespace qrx {

void RemoveTempFolder() {
  SfxSession& session = Session();
  if (!MayRemoveTempFolder(session)) return;
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(session.start_directory.c_str()));
  DeleteFolderTreeWithShell(session.temp_folder, nullptr, session.unattended);
}

}  // namespace qrx
