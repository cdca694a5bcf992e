// Shell folders through SHGetFolderPathW.
#include "installer/shell_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "foundation/text_win32_cast.h"

namespace qrx {

// Asks for the folder's current location, not its default; failure reaches the caller as an
// ordinary string.
std::u16string GetShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return u"unknown_folder";
  return AsU16(path);
}

}  // namespace qrx
