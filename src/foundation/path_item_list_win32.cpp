// PathFromItemList through SHGetPathFromIDListW.
#include <windows.h>
#include <shlobj.h>

#include "foundation/path_item_list.h"
#include "foundation/text_win32_cast.h"

namespace qrx {

bool PathFromItemList(const void* itemList, std::u16string& path) {
  wchar_t buffer[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(itemList), buffer) != FALSE;
  // Guarantees an end for the copy below, which is made on failure too: `path` then loses its old
  // value, so callers must check the result.
  buffer[MAX_PATH - 1] = 0;
  path.assign(AsU16(buffer));
  return ok;
}

}  // namespace qrx
