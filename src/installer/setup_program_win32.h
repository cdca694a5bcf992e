// The setup program's system services on Windows: ShellExecuteExW, the
// process waits and the main dialog's visibility.
#pragma once

#include <windows.h>

#include <string>

#include "installer/setup_program.h"

namespace qrx {

class ShellSetupSystem final : public SetupProgramSystem {
 public:
  explicit ShellSetupSystem(HWND dialog) : dialog_(dialog) {}

  bool Exists(const std::u16string& path) override;
  std::u16string FullPath(const std::u16string& path) override;
  bool Start(const SetupShellRequest& request, Process& process) override;
  bool IsDialogVisible() override;
  void HideDialog() override;
  void ShowDialog() override;
  void WaitForInputIdle(Process process, std::uint32_t limitMs) override;
  void WaitForExit(Process process) override;
  bool ReadExitCode(Process process, std::uint32_t& code) override;
  void Close(Process process) override;

 private:
  HWND dialog_;  // may be null
};

// One Setup or Presetup command of the script, for the main dialog `dialog`.
void StartSetupProgram(HWND dialog, const std::u16string& commandText, ShowMode show, bool isPresetup);

}  // namespace qrx
