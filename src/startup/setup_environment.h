// The environment variables "sfxcmd" (the whole command line) and "sfxpar"
// (the command line after the program name and the blanks that follow it),
// set in the module's own environment so every program it starts inherits
// them.
#pragma once

#include <optional>
#include <string>

namespace qrx {

// The command line as the setup program gets it: `line` without its password
// switches (-p and /p tokens after the program name, with the blanks in front
// of them), so the archive password never reaches another program's
// environment. Every other character stays as typed.
std::u16string SetupCommandLineText(const std::u16string& line);

// The text for "sfxpar": every character after the first token and the blanks
// behind it, exactly as typed; none when the line holds no token at all.
std::optional<std::u16string> SetupParametersText(const std::u16string& line);

// Sets "sfxcmd" to SetupCommandLineText(line) and "sfxpar" to the
// SetupParametersText of that when there is one. Failures are not checked.
void SetSetupEnvironment(const std::u16string& line);

}  // namespace qrx
