// Loading DLLs from the system folder only. LoadSystemDll (system_dll_win32.h)
// is the one way the module loads a DLL explicitly, and every DLL the module
// imports with delayed loading goes through it too; these are its portable
// rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qrx {

// True for a plain file name: not empty, no zero unit, and no "\", "/", ":"
// or "..", so that joined to the system folder it cannot name a file
// anywhere else.
bool IsBareDllName(std::u16string_view name);

// The system folder joined with `name`; none when the name is not bare or the
// folder is empty.
std::optional<std::u16string> SystemDllPath(std::u16string_view systemFolder, std::u16string_view name);

}  // namespace qrx
