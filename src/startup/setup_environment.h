// The environment variables "sfxcmd" (the whole command line) and "sfxpar"
// (the command line after the program name and the blanks that follow it),
// set in the module's own environment so every program it starts inherits
// them.
#pragma once

#include <optional>
#include <string>

namespace qrx {

// The text for "sfxpar": every character after the first token and the blanks
// behind it, exactly as typed; none when the line holds no token at all.
std::optional<std::u16string> SetupParametersText(const std::u16string& line);

// Sets "sfxcmd" to `line` and "sfxpar" to SetupParametersText(line) when there
// is one. Failures are not checked.
void SetSetupEnvironment(const std::u16string& line);

}  // namespace qrx
