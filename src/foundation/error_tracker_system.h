// The system services the error tracker needs: the thread's last error code,
// its text and keeping the system awake. Windows: GetLastError,
// FormatMessageW and SetThreadExecutionState. Natively: errno and strerror,
// where codes are errno values (so 32 and 33 do not mean a sharing or lock
// violation there).
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

std::uint32_t LastSystemError();
void SetLastSystemError(std::uint32_t code);
// The system's text for `code` in the user's language, or empty when it has none.
std::u16string SystemErrorText(std::uint32_t code);
// The code of a name too long for the system (ERROR_FILENAME_EXCED_RANGE on
// Windows, ENAMETOOLONG natively), for a name refused before any call.
std::uint32_t NameTooLongError();
// Asks the system not to sleep while a long extraction runs.
void KeepSystemAwake();

}  // namespace qrx
