// Windows: the thread's last error, its system text and the sleep guard.
#include "foundation/error_tracker_system.h"

#include <windows.h>

namespace qrx {

std::uint32_t LastSystemError() { return GetLastError(); }

void SetLastSystemError(std::uint32_t code) { SetLastError(code); }

std::u16string SystemErrorText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With the allocate flag the system creates the buffer and stores its address in `buffer`, hence
  // the cast of a pointer to a pointer. Inserts are ignored because no arguments are passed for
  // them.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
      code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length != 0 && buffer) text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  // The text has been copied by now, and a system-allocated buffer must go back through LocalFree.
  if (buffer) LocalFree(buffer);
  return text;
}

std::uint32_t NameTooLongError() { return ERROR_FILENAME_EXCED_RANGE; }

// Without ES_CONTINUOUS this only restarts the idle timer once, so a long run has to call it
// repeatedly.
void KeepSystemAwake() { SetThreadExecutionState(ES_SYSTEM_REQUIRED); }

}  // namespace qrx
