// The native build's view of a wide path: used by the POSIX platform files at
// every system call.
#pragma once

#include <string>
#include <string_view>

namespace qrx {

// UTF-8 with backslashes mapped to slashes. A long-path prefix «\\?\» is
// dropped and «\\?\UNC\» becomes «//», since POSIX has no such form.
std::string PosixPathFromWide(std::u16string_view path);

// The wide text of a native path (UTF-8 decoded, slashes kept).
std::u16string WideFromPosixPath(std::string_view path);

}  // namespace qrx
