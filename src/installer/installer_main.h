// The installer's one entry point. Start-up calls RunInstaller once per run,
// after the process is prepared; the installer reaches start-up only through
// the services handed in here, never by including it.
#pragma once

#include <string>

#include "installer/destination_probe.h"

namespace qrx {

// What the installer asks of the process that runs it. Start-up owns the
// implementation and keeps it alive for the whole RunInstaller call.
class InstallerServices {
 public:
  virtual ~InstallerServices() = default;
  // Before an installation: creates the missing folders of `destination`,
  // enters it and, in a normal instance, proves that files can be created
  // there (see DestinationProbe).
  virtual DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild) = 0;
};

// Creates the HTML viewers of the introduction and the license, runs the main
// dialog STARTDLG (which does the whole installation, with the session's
// options) and releases the viewers again.
void RunInstaller(InstallerServices& services);

}  // namespace qrx
