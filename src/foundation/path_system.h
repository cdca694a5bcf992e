// The platform's path queries: full path, current directory, the module's own
// file and the system version. Win32 in path_system_win32.cpp; the POSIX
// version (path_system_posix.cpp) maps backslashes to slashes at the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

// The full path of `path`; retried in long-path form (and returned in that
// form) when the plain call fails. The empty path gives the empty text, a
// path no call accepts comes back unchanged.
std::u16string FullPathName(std::u16string_view path);

// False (and `directory` unchanged) when the directory cannot be read.
bool CurrentDirectory(std::u16string& directory);
bool ChangeDirectory(std::u16string_view path);

// The full name of the running module's file, however long.
std::u16string ModuleFileName();
// ModuleFileName() with its name part replaced by `name`.
std::u16string FileBesideModule(std::u16string_view name);

// Major x 256 + minor (0x600 for 6.0), read once; 0x501 outside the NT family.
std::uint32_t SystemVersion();

}  // namespace qrx
