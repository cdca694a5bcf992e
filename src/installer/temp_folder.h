// Removing the TempMode folder when the run ends. Only a folder whose last
// component begins with "QrxSFX" is ever removed, so a failed or foreign
// temp_folder value can never take another folder with it.
#pragma once

#include <string>

namespace qrx {

// Whether `folder` is not empty and its last component begins with "QrxSFX",
// ignoring case.
bool IsRemovableTempFolder(const std::u16string& folder);

// With a removable temp_folder: makes start_directory current again and
// deletes the folder with everything in it (no recycle bin, no dialogs).
void RemoveTempFolder();

}  // namespace qrx
