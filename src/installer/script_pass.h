// The passes over the script. Each command acts only in its own pass; the main
// dialog runs the passes at fixed moments (dialog start, before extraction,
// after extraction). The values are fixed.
#pragma once

namespace qrx {

enum class ScriptPass : int {
  PassDialog = 0,      // dialog start, second
  PassTempFolder = 1,  // dialog start, last
  PassDelete = 2,      // installation start, after PassPresetup
  PassLicense = 3,     // dialog start, third (not at silent level 1, not elevated)
  PassSetup = 4,       // after extraction and PassShortcut, when no error line was logged
  PassPresetup = 5,    // installation start, first
  PassShortcut = 6,    // right after extraction
  PassSettings = 7,    // dialog start, first
};

}  // namespace qrx
