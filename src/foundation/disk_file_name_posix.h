// The POSIX spelling of a wide file name and back: UTF-8, with backslashes as
// slashes. A byte of a name that is not UTF-8 becomes the lone unit
// U+DC00 + byte (0x80 to 0xFF) and turns back into that byte, so every name
// the system lists can be reached again.
#pragma once

#include <string>

namespace qrx {

std::string PosixName(const char16_t* name);
std::u16string WideFromPosixName(const char* name);

}  // namespace qrx
