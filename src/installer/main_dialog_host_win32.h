// The script host of the main dialog: the dialog's caption and destination
// box, question boxes owned by it, and the system services the commands use.
#pragma once

#include <windows.h>

#include "installer/script_host.h"
#include "installer/script_pass.h"
// MessageBoxReadingFlags, which every message box of the dialogs adds.
#include "localisation/dialog_localizer_win32.h"

namespace qrx {

class MainDialogHost final : public ScriptHost {
 public:
  explicit MainDialogHost(HWND dialog) : dialog_(dialog) {}

  void SetCaption(const std::u16string& text) override;
  void SetDestinationText(const std::u16string& text) override;
  void AddDestinationChoice(const std::u16string& text) override;
  bool AskYesNo(const std::u16string& question, const std::u16string& caption) override;
  void EndMainDialog(int result) override;
  bool ExpandEnvironment(std::u16string& text) override;
  bool ReadRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                          const std::u16string& fallback, std::u16string& out) override;
  void WriteRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                           const std::u16string& value) override;
  std::u16string TempFolderPath() override;
  std::u16string CurrentDirectory() override;
  bool Exists(const std::u16string& path) override;
  std::vector<FoundEntry> ListMatches(const std::u16string& mask) override;
  void ClearAttributes(const std::u16string& path) override;
  void DeleteFolderTree(const std::u16string& path) override;
  bool RemoveFile(const std::u16string& path) override;
  bool RenameFile(const std::u16string& from, const std::u16string& to) override;
  void DeleteAtRestart(const std::u16string& path) override;
  void RunSetupProgram(const std::u16string& commandLine, ShowMode show, bool isPresetup) override;
  void CreateShortcut(const std::vector<std::u16string>& items) override;

 private:
  HWND dialog_;
};

// Ends OLE when a run without a window started it for a shortcut or a program.
void StopShellCom();

// Runs one script pass over the session's script for the main dialog.
void RunScriptPass(HWND dialog, ScriptPass pass);

}  // namespace qrx
