// Sets the setup program's environment variables in the module's process.
#include <windows.h>

#include "startup/setup_environment.h"

namespace qrx {

void SetSetupEnvironment(const std::u16string& line) {
  const std::u16string command = SetupCommandLineText(line);
  SetEnvironmentVariableW(L"sfxcmd", reinterpret_cast<const wchar_t*>(command.c_str()));
  if (std::optional<std::u16string> parameters = SetupParametersText(command)) {
    SetEnvironmentVariableW(L"sfxpar", reinterpret_cast<const wchar_t*>(parameters->c_str()));
  }
}

}  // namespace qrx
