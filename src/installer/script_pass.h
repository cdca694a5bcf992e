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

// Every pass in the order the main dialog runs them (start_dialog_win32.cpp):
// four at dialog start, two when the installation starts, two after the
// extraction. Whatever runs a whole script as an installation would (the
// distributor's checker, tests, the fuzz target) runs them in this order.
inline constexpr ScriptPass kScriptPassOrder[] = {
    ScriptPass::PassSettings, ScriptPass::PassDialog, ScriptPass::PassLicense,  ScriptPass::PassTempFolder,
    ScriptPass::PassPresetup, ScriptPass::PassDelete, ScriptPass::PassShortcut, ScriptPass::PassSetup,
};
static_assert(sizeof(kScriptPassOrder) / sizeof(kScriptPassOrder[0]) == 8, "every pass, once");

}  // namespace qrx
