// CreateShortcutFile through IShellLinkW and IPersistFile.
#include "installer/shortcut_file.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "foundation/com_ref_win32.h"
#include "foundation/text_win32_cast.h"

namespace qrx {

bool CreateShortcutFile(const ShortcutFileRequest& request) {
  ComRef<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.OutVoid()))) {
    link.DropFailed();
    return false;
  }
  ComRef<IPersistFile> file = link.Query<IPersistFile>(IID_IPersistFile);
  if (!file) return false;
  link->SetPath(AsWide(request.target.c_str()));
  if (!request.description.empty()) link->SetDescription(AsWide(request.description.c_str()));
  link->SetIconLocation(AsWide(request.icon_file.c_str()), 0);
  if (!request.arguments.empty()) link->SetArguments(AsWide(request.arguments.c_str()));
  if (!request.working_folder.empty()) link->SetWorkingDirectory(AsWide(request.working_folder.c_str()));
  return SUCCEEDED(file->Save(AsWide(request.link.c_str()), TRUE));
}

}  // namespace qrx
