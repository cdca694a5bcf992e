// The installer's services as start-up provides them.
#include "startup/installer_services.h"

namespace qrx {

DestinationProbe StartupServices::ProbeDestination(const std::u16string& destination, bool elevatedChild) {
  return qrx::ProbeDestination(destination, elevatedChild);
}

}  // namespace qrx
