// Mapping of engine results to exit codes.
#include "engine/engine_result.h"

#include "foundation/exit_codes.h"

namespace qrx {

std::uint32_t ExitCodeForResult(std::int32_t result) {
  // Results 0..12 by number; 4, 5, 7, 8 and 10 are never produced.
  static constexpr QRX_EXIT kSmall[13] = {
      XC_SUCCESS,       // 0 ResultOk
      XC_WARNING,       // 1 ResultWarning
      XC_CRC,           // 2 ResultError
      XC_CRC,           // 3 ResultBadArchive
      XC_MEMORY,        // 4
      XC_MEMORY,        // 5
      XC_MEMORY,        // 6 ResultNoMemory
      XC_MEMORY,        // 7
      XC_MEMORY,        // 8
      XC_OPEN,          // 9 ResultNoArchive
      XC_BAD_REQUEST,   // 10
      XC_WARNING,       // 11 ResultNothingMatched
      XC_BAD_PASSWORD,  // 12 ResultBadPasswordEntry
  };
  if (result >= 0 && result <= 12) return kSmall[result];
  switch (result) {
    case ResultDiskFull: return XC_WRITE;
    case ResultEndOfArchive: return XC_WARNING;
    case ResultCannotCreate: return XC_CREATE;
    case ResultArchiveIsFolder: return XC_OPEN;
    case ResultUserBreak: return XC_USER_BREAK;
    default: return XC_WARNING;  // ResultSomeUnsupported, ResultAllBadPassword and any other value
  }
}

}  // namespace qrx
