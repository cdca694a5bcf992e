// SHFileOperationW with FO_DELETE and the flags for the run.
#include "foundation/shell_delete_win32.h"

#include "foundation/text_win32_cast.h"

namespace qrx {

FILEOP_FLAGS ShellDeleteFlags(bool unattended) {
  const FILEOP_FLAGS quiet = FOF_SILENT | FOF_NOCONFIRMATION;  // no undo: removed for good
  return unattended ? static_cast<FILEOP_FLAGS>(quiet | FOF_NOERRORUI) : quiet;
}

void DeleteFolderTreeWithShell(const std::u16string& path, HWND owner, bool unattended) {
  std::u16string from = path;
  from.push_back(u'\0');  // the list of names ends with a second zero
  SHFILEOPSTRUCTW operation{};
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = AsWide(from.c_str());
  operation.fFlags = ShellDeleteFlags(unattended);
  SHFileOperationW(&operation);
}

}  // namespace qrx
