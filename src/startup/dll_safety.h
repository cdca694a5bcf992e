// The first thing the process does: narrow the DLL search path to the system
// folder, load the preload list, and refuse to run beside a planted DLL.
#pragma once

namespace qrx {

// Returns normally, or (a planted DLL was found beside the module) shows the
// warning and ends the process with XC_FATAL. Runs before any window, user
// interface library or COM object exists.
void ApplyDllSafety();

}  // namespace qrx
