// The folder browser's result as a path (Windows only: there is no native
// implementation).
#pragma once

#include <string>

namespace qrx {

// SHGetPathFromIDListW on `itemList` (a PCIDLIST_ABSOLUTE) with a buffer of
// 260 units; false when the item is not a file-system folder.
bool PathFromItemList(const void* itemList, std::u16string& path);

}  // namespace qrx
