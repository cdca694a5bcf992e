// Linux has no memory protection call like the Windows one, so the native
// build always uses the scramble.
#include <unistd.h>

#include "foundation/protect_scramble.h"
#include "foundation/protected_password.h"

namespace qrx {

void ProtectBytes(void* buffer, std::size_t length, bool, bool cross_process) {
  ScrambleBytes(buffer, length, ScrambleKey(cross_process, static_cast<std::uint32_t>(getpid())));
}

}  // namespace qrx
