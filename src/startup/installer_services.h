// Start-up's side of the installer's services: what the main dialog asks of
// the process (the destination probe, the elevated start and the user-only
// folder) is answered here and handed to RunInstaller by the main routine.
#pragma once

#include "installer/installer_main.h"

namespace qrx {

class StartupServices final : public InstallerServices {
 public:
  DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild) override;
  bool StartElevatedInstance(void* ownerWindow, const std::u16string& destination) override;
  FolderCreation CreateUserOnlyFolder(const std::u16string& path) override;
};

}  // namespace qrx
