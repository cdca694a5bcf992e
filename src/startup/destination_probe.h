// The destination check before an installation: creates the missing folders,
// enters the destination (it becomes the process's current directory) and,
// in a normal instance, proves that files can be created there.
#pragma once

#include <string>

#include "installer/installer_main.h"

namespace qrx {

// Not usable when the destination is empty, cannot be entered or (normal
// instance) takes no file. need_admin when folder creation, entering or the
// probe file met "access denied" in a normal instance: an elevated instance
// never elevates again, and an empty destination is never a reason to.
DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild);

}  // namespace qrx
