// The POSIX spelling of a wide file name: UTF-8, with backslashes as slashes.
#pragma once

#include <string>

namespace qrx {

std::string PosixName(const char16_t* name);

}  // namespace qrx
