// The destination check before an installation: creates the missing folders,
// enters the destination (it becomes the process's current directory) and,
// in a normal instance, proves that files can be created there.
#pragma once

#include <string>

namespace qrx {

struct DestinationProbe {
  bool usable = false;
  bool need_admin = false;  // administrator rights may make the destination usable
};

DestinationProbe ProbeDestination(const std::u16string& destination, bool elevatedChild);

}  // namespace qrx
