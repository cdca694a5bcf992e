#include "foundation/wipe.h"

namespace qrx {

void WipeBytes(void* address, std::size_t length) {
  if (address == nullptr || length == 0) return;
  // Volatile stores are observable behaviour, so they survive dead-store elimination.
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(address);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = 0;
}

}  // namespace qrx
