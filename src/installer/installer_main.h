// The installer's one entry point. Start-up calls RunInstaller once per run,
// after the process is prepared; the installer reaches start-up only through
// the services handed in here, never by including it.
#pragma once

#include <cstdint>
#include <string>

#include "installer/temp_folder_claim.h"

namespace qrx {

struct SfxSession;

struct DestinationProbe {
  bool usable = false;
  bool need_admin = false;  // administrator rights may make the destination usable
};

// What the installer asks of the process that runs it. Start-up owns the
// implementation and keeps it alive for the whole RunInstaller call.
class InstallerServices {
 public:
  virtual ~InstallerServices() = default;
  // Before an installation: creates the missing folders of `destination`,
  // enters it and, in a normal instance, proves that files can be created
  // there (see DestinationProbe).
  virtual DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild) = 0;
  // Starts the module again with administrator rights to install into
  // `destination`, and hands it the command line, the shortcut folders and
  // the password. True when it was started; the session's child_process then
  // holds it. `ownerWindow` owns the consent prompt.
  virtual bool StartElevatedInstance(void* ownerWindow, const std::u16string& destination) = 0;
  // Creates `path` for the current user only: Created only when this call
  // created it so; NameTaken when the name exists (an existing folder is
  // never taken over).
  virtual FolderCreation CreateUserOnlyFolder(const std::u16string& path) = 0;
};

// Whether this run shows no window at all: the unattended mode at silent
// level 1 (with -s2 it shows the progress window). Such a run loads none of
// the dialogs' libraries either.
bool RunsWithoutWindow(const SfxSession& session);

// Creates the HTML viewers of the introduction and the license, runs the main
// dialog STARTDLG (which does the whole installation, with the session's
// options) and releases the viewers again.
void RunInstaller(InstallerServices& services);

// The module as an installed program's uninstall.exe (/UNINSTALL): removes
// what the uninstall record beside it names. Returns the exit code.
std::uint32_t RunUninstaller();

}  // namespace qrx
