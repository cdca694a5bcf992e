// The system-folder loader on Windows.
#pragma once

#include <windows.h>

#include <string_view>

namespace qrx {

// Loads `name` (a bare file name) from the system folder: GetSystemDirectoryW
// joined with the name. Null for a name with a folder, drive or ".." in it,
// when the system folder cannot be read or does not fit 260 units, and when
// the load fails. Callers never free the handle.
HMODULE LoadSystemDll(std::u16string_view name);

}  // namespace qrx
