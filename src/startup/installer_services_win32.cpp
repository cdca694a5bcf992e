// The installer's services as start-up provides them.
#include "startup/installer_services.h"

#include <windows.h>

#include "startup/destination_probe.h"
#include "startup/elevation_win32.h"
#include "startup/user_only_folder.h"

namespace qrx {

DestinationProbe StartupServices::ProbeDestination(const std::u16string& destination, bool elevatedChild) {
  // The qrx:: is needed: the bare name would find this member first and call itself without end.
  // The same holds for the two methods below.
  return qrx::ProbeDestination(destination, elevatedChild);
}

bool StartupServices::StartElevatedInstance(void* ownerWindow, const std::u16string& destination) {
  // The interface passes the window as void*, so the caller must supply a real HWND here.
  return qrx::StartElevatedInstance(static_cast<HWND>(ownerWindow), destination);
}

FolderCreation StartupServices::CreateUserOnlyFolder(const std::u16string& path) {
  return qrx::CreateUserOnlyFolder(path);
}

}  // namespace qrx
