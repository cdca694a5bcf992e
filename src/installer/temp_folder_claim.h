// The temporary folder of a TempMode installation is named at dialog start but
// made only when the installation starts. Another installer started at the
// same moment may have chosen the same name and made it meanwhile, so the
// folder is created here in one step, and only a folder this process created
// is installed into and removed at the end: a folder that is someone else's
// is never filled or deleted by this run.
#pragma once

#include <functional>
#include <string>

namespace qrx {

struct SfxSession;
class InstallerServices;

// What one attempt to create a folder found.
enum class FolderCreation {
  Created,    // this call made the folder
  NameTaken,  // the name exists already (ERROR_ALREADY_EXISTS)
  Failed,     // any other failure; nothing was made
};

// Makes one folder and says what happened.
using FolderMaker = std::function<FolderCreation(const std::u16string& folder)>;

// The name after `folder` in its "QrxSFX<n>" series: the same parent and
// prefix with n + 1. Empty when `folder` does not end in such a name or n is
// the last number the series has.
std::u16string NextTempFolderName(const std::u16string& folder);

// Creates the temporary folder at the start of the installation: the name in
// temp_folder first and, while a name is taken, the next one of its series.
// temp_folder becomes the last name tried, and temp_folder_created tells
// whether `make` created it. Returns temp_folder_created.
bool ClaimTempFolder(SfxSession& session, const FolderMaker& make);

// The maker of this run's temporary folder (Windows): a folder with default
// security, or the services' user-only folder when `userOnly`. When
// the folder's parent is missing (a temporary folder the environment names
// but nobody made yet), the parents are made first, as the destination probe
// would make them.
FolderMaker TempFolderMaker(InstallerServices& services, bool userOnly);

// Whether the run still has to create its temporary folder before it installs.
bool NeedsTempFolderClaim(const SfxSession& session);

// Whether a usable destination may be installed into: always outside
// TempMode; in TempMode only the temporary folder this process created.
bool MayInstallIntoDestination(const SfxSession& session);

}  // namespace qrx
