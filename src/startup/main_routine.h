// The process's main routine: prepares the process, runs the main dialog
// STARTDLG (which does the whole installation), winds down and returns the
// process exit code.
#pragma once

#include <cstdint>

namespace qrx {

std::uint32_t RunMainRoutine();

// Removes the session's temporary folder when this process created it and its
// last component begins with "QrxSFX": the start directory becomes current
// again first, so the process does not hold the folder. Any other folder is
// left alone.
void RemoveTempFolder();

}  // namespace qrx
