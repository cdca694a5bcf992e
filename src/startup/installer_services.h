// Start-up's side of the installer's services: what the main dialog asks of
// the process (today the destination probe) is answered here and handed to
// RunInstaller by the main routine.
#pragma once

#include "installer/installer_main.h"

namespace qrx {

class StartupServices final : public InstallerServices {
 public:
  DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild) override;
};

}  // namespace qrx
