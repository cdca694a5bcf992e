// A folder that only the current user can use: for the temporary folder of a
// script that asks for it ("@set:user" in TempMode).
#pragma once

#include <string>

namespace qrx {

// Creates `path` with an access list of one entry, full access for the
// current user. True only when this call created the folder so; false when
// anything failed, including a folder that already exists (which this call
// then leaves untouched).
bool CreateUserOnlyFolder(const std::u16string& path);

}  // namespace qrx
