// The system side of the temporary folder: one folder creation per name tried.
#include "installer/temp_folder_claim.h"

#include <windows.h>

#include "engine/output_files.h"
#include "foundation/file_attributes.h"
#include "installer/installer_main.h"

namespace qrx {
namespace {

// CreateFolder keeps the system's error of a name that exists.
FolderCreation CreateWithDefaultSecurity(const std::u16string& folder) {
  if (CreateFolder(folder, false, 0) == kFolderCreated) return FolderCreation::Created;
  return GetLastError() == ERROR_ALREADY_EXISTS ? FolderCreation::NameTaken : FolderCreation::Failed;
}

bool ParentIsMissing(const std::u16string& folder) {
  const std::size_t slash = folder.find_last_of(u"\\/");
  if (slash == std::u16string::npos || slash < 3) return false;  // a drive root is there or not at all
  return FileAttributesOf(folder.substr(0, slash)) == kInvalidFileAttributes;
}

}  // namespace

FolderMaker TempFolderMaker(InstallerServices& services, bool userOnly) {
  return [&services, userOnly](const std::u16string& folder) {
    if (ParentIsMissing(folder)) CreateFolderChain(folder, true);
    return userOnly ? services.CreateUserOnlyFolder(folder) : CreateWithDefaultSecurity(folder);
  };
}

}  // namespace qrx
