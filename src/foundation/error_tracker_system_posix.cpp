// Native build: errno stands for the thread's last error and strerror gives
// its text. There is no sleep guard.
#include "foundation/error_tracker_system.h"

#include <cerrno>
#include <cstring>

namespace qrx {

std::uint32_t LastSystemError() { return static_cast<std::uint32_t>(errno); }

void SetLastSystemError(std::uint32_t code) { errno = static_cast<int>(code); }

std::u16string SystemErrorText(std::uint32_t code) {
  char buffer[256] = {};
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  std::u16string out;
  for (const char* p = text; p && *p; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return out;
}

std::uint32_t NameTooLongError() { return ENAMETOOLONG; }

void KeepSystemAwake() {}

}  // namespace qrx
