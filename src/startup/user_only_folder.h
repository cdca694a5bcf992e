// A folder that only the current user can use: for the temporary folder of a
// script that asks for it ("@set:user" in TempMode).
#pragma once

#include <string>

#include "installer/temp_folder_claim.h"

namespace qrx {

// Creates `path` with an access list of one entry, full access for the
// current user. Created only when this call created the folder so; NameTaken
// when the name exists already (the folder is then left untouched); Failed
// for anything else.
FolderCreation CreateUserOnlyFolder(const std::u16string& path);

}  // namespace qrx
