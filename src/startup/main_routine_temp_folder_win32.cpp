// Removal of the temporary folder at wind-down, with the shell's silent delete.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "session/sfx_session.h"
#include "startup/main_routine.h"
#include "startup/main_routine_rules.h"

namespace qrx {

void RemoveTempFolder() {
  SfxSession& session = Session();
  if (session.temp_folder.empty() || !IsRemovableTempFolder(session.temp_folder)) return;
  SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(session.start_directory.c_str()));
  // pFrom is a list of names ended by an extra NUL.
  std::u16string from = session.temp_folder;
  from.push_back(u'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = reinterpret_cast<const wchar_t*>(from.c_str());
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;  // no undo: removed for good
  SHFileOperationW(&operation);
}

}  // namespace qrx
