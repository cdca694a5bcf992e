// Process exit codes. A value of this type is also thrown to end an operation
// that cannot go on; whoever catches it finds the same code already raised in
// the error tracker.
//
// How a run's exit code is decided, in order, and where each rule lives:
//   1. The values: QRX_EXIT below.
//   2. The precedence between codes raised during the run (which raised code
//      is kept): ErrorTracker::RaiseExitCode, foundation/error_tracker.h.
//   3. The engine's result mapped to a code, which RunEngine raises in the
//      tracker (a cancelled run gives XC_USER_BREAK there): ExitCodeForResult,
//      engine/engine_result.h, and RunEngine, engine/engine_run.h.
//   4. The cancel rule at wind-down (a cancelled run without a code ends with
//      XC_USER_BREAK): ApplyCancelRule, startup/main_routine_rules.h.
//   5. The SetupCode rule (the setup program's code plus the offset replaces
//      or adjusts the tracker's code): FinalExitCode, startup/main_routine_rules.h.
//   6. An elevated instance's code, when one ran, replaces all of the above.
//   7. -sm maps the result to the Windows Installer family:
//      InstallerFamilyCode, startup/main_routine_rules.h.
#pragma once

#include <cstdint>

namespace qrx {

enum QRX_EXIT : std::uint32_t {
  XC_SUCCESS = 0,         // no problem; the starting value
  XC_WARNING = 1,         // a non-fatal problem
  XC_FATAL = 2,           // close or seek failure, unknown method, unexpected failure
  XC_CRC = 3,             // checksum mismatch or corrupt archive
  // 4 is not used.
  XC_WRITE = 5,           // a file could not be written
  XC_OPEN = 6,            // a file could not be opened
  XC_BAD_REQUEST = 7,     // the engine rejected its own parameters
  XC_MEMORY = 8,          // not enough memory
  XC_CREATE = 9,          // a file could not be created
  XC_NO_FILES = 10,       // no file was processed
  XC_BAD_PASSWORD = 11,   // the password was wrong
  XC_READ = 12,           // a read error
  XC_USER_BREAK = 255,    // the user cancelled
  // The unattended mode needs administrator rights for the destination and
  // starts no elevated instance: the system's ERROR_ELEVATION_REQUIRED.
  XC_NEEDS_ELEVATION = 740,
};

}  // namespace qrx
