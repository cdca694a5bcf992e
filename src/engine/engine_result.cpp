// Mapping of engine results to exit codes.
#include "engine/engine_result.h"

namespace qrx {

std::uint32_t ExitCodeForResult(std::int32_t result) {
  // Results 0..12: ok, warning, error, bad archive, 4..8 memory, no archive,
  // bad request, nothing matched, bad password.
  static constexpr std::uint32_t kSmall[13] = {0, 1, 3, 3, 8, 8, 8, 8, 8, 6, 7, 1, 11};
  if (result >= 0 && result <= 12) return kSmall[result];
  switch (result) {
    case ResultDiskFull: return 5;         // XC_WRITE
    case ResultEndOfArchive: return 1;     // XC_WARNING
    case ResultCannotCreate: return 9;     // XC_CREATE
    case ResultArchiveIsFolder: return 6;  // XC_OPEN
    case ResultUserBreak: return 255;      // XC_USER_BREAK
    default: return 1;
  }
}

}  // namespace qrx
