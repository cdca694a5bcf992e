// Arbitrary command lines (UTF-16, little-endian byte pairs) through the switch
// parser and the "sfxpar" computation.
#include <cstddef>
#include <cstdint>

#include "session/sfx_session.h"
#include "startup/command_line_switches.h"
#include "startup/setup_environment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string line;
  for (std::size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  qrx::SfxSession session;
  qrx::ParseCommandLineSwitches(line, session);
  if (session.silent_level < 0 || session.silent_level > 2) __builtin_trap();
  if (session.silent_from_command_line != (session.silent_level != 0)) __builtin_trap();
  // The unattended mode never runs at level 0, which would wait for the user.
  if (session.unattended && session.silent_level == 0) __builtin_trap();
  // The early reading of the DLL check agrees with the parser on -sq and the log.
  const qrx::UnattendedSwitches early = qrx::ReadUnattendedSwitches(line);
  if (early.unattended != session.unattended || early.log_file != session.log_file) __builtin_trap();
  std::optional<std::u16string> parameters = qrx::SetupParametersText(line);
  if (parameters && parameters->size() > line.size()) __builtin_trap();
  // The parameters are always a tail of the line, exactly as typed.
  if (parameters && line.compare(line.size() - parameters->size(), parameters->size(), *parameters) != 0) {
    __builtin_trap();
  }
  return 0;
}
