// The main dialog's script host.
#include "installer/main_dialog_host_win32.h"

#include <ole2.h>

#include "foundation/dir_lister.h"
#include "foundation/disk_file_retry_win32.h"
#include "foundation/file_attributes.h"
#include "foundation/path_long.h"
#include "foundation/path_system.h"
#include "foundation/shell_delete_win32.h"
#include "foundation/text_environment.h"
#include "foundation/text_win32_cast.h"
#include "installer/dialog_controls_win32.h"
#include "installer/main_dialog_window_win32.h"
#include "installer/registry.h"
#include "installer/script_interpreter.h"
#include "installer/setup_program_win32.h"
#include "installer/shortcut_system_win32.h"
#include "installer/start_dialog_win32.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Carries out what script commands ask of the main dialog, the file system, the registry and the
// shell. RunScriptPass wraps the dialog window in a host and hands it, with the session, to the
// overload that runs the pass and reaches these methods through ScriptHost. The host keeps only
// the window handle, so it can be made afresh for each pass.
constexpr DWORD kTempPathUnits = 261;

// Whether StartShellCom started OLE.
bool g_shellComStarted = false;

// A run with the dialog has OLE from the start; a run without a window
// starts it for the first shortcut or program (the shell link object and the
// shell's start of a program want it).
void StartShellCom() {
  if (g_shellComStarted || MainDialogWindow()) return;
  g_shellComStarted = SUCCEEDED(OleInitialize(nullptr));
}

}  // namespace

void MainDialogHost::SetCaption(const std::u16string& text) { SetWindowTextW(dialog_, AsWide(text.c_str())); }

void MainDialogHost::SetDestinationText(const std::u16string& text) { SetDestinationBoxText(dialog_, text); }

void MainDialogHost::AddDestinationChoice(const std::u16string& text) {
  SendDlgItemMessageW(dialog_, IDC_DESTEDIT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool MainDialogHost::AskYesNo(const std::u16string& question, const std::u16string& caption) {
  return ShowBoxOrLog(dialog_, question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void MainDialogHost::EndMainDialog(int result) { EndStartDialog(dialog_, result); }

// Without the qrx:: qualifier the name would find this member, which would call itself without
// end.
bool MainDialogHost::ExpandEnvironment(std::u16string& text) { return qrx::ExpandEnvironment(text); }

bool MainDialogHost::ReadRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                                        const std::u16string& fallback, std::u16string& out) {
  // The free function takes the result before the fallback, the reverse of this method's order.
  return qrx::ReadRegistryString(root, key, name, out, fallback);
}

void MainDialogHost::WriteRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                                         const std::u16string& value) {
  qrx::WriteRegistryString(root, key, name, value);
}

std::u16string MainDialogHost::TempFolderPath() {
  wchar_t buffer[kTempPathUnits] = {};
  DWORD length = GetTempPathW(kTempPathUnits, buffer);
  // On success the length excludes the terminator, so at most 260 fits; a buffer that is too small
  // gives the size needed instead, 261 or more.
  if (length == 0 || length >= kTempPathUnits) return u"";
  return AsU16(buffer);
}

std::u16string MainDialogHost::CurrentDirectory() {
  std::u16string directory;
  qrx::CurrentDirectory(directory);
  return directory;
}

bool MainDialogHost::Exists(const std::u16string& path) { return FileAttributesOf(path) != kInvalidFileAttributes; }

std::vector<FoundEntry> MainDialogHost::ListMatches(const std::u16string& mask) {
  // The matches are collected before returning, so the caller can delete or rename them without
  // disturbing a running search.
  std::vector<FoundEntry> found;
  DirLister lister;
  lister.SetPattern(mask);
  DirEntryInfo info;
  while (lister.Next(info)) found.push_back({info.name, info.is_directory});
  return found;
}

// Writing 0 drops read-only, which would otherwise make Windows refuse to delete the file.
void MainDialogHost::ClearAttributes(const std::u16string& path) { SetAttributes(path, 0); }

void MainDialogHost::DeleteFolderTree(const std::u16string& path) {
  DeleteFolderTreeWithShell(path, dialog_, Session().unattended);
}

bool MainDialogHost::RemoveFile(const std::u16string& path) { return DeleteOutputFile(path); }

// Both names go through the long-path rules, so «x.» is never taken for «x».
bool MainDialogHost::RenameFile(const std::u16string& from, const std::u16string& to) {
  // One unsafe name rules out the plain attempt for both. The long forms are also tried after a
  // plain failure, such as a path over the usual limit; neither call replaces an existing target
  // file.
  const bool plainIsSafe = !PlainFormNamesAnotherEntry(from.c_str()) && !PlainFormNamesAnotherEntry(to.c_str());
  if (plainIsSafe && MoveFileW(AsWide(from.c_str()), AsWide(to.c_str()))) return true;
  std::u16string longFrom, longTo;
  return LongPathForm(from.c_str(), longFrom) && LongPathForm(to.c_str(), longTo) &&
         MoveFileW(AsWide(longFrom.c_str()), AsWide(longTo.c_str())) != FALSE;
}

void MainDialogHost::DeleteAtRestart(const std::u16string& path) {
  const bool scheduled = WithLongPathRetry(path.c_str(), [](const wchar_t* name) {
    return MoveFileExW(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
  });
  if (scheduled) Session().left_for_restart.push_back(FullPathName(path));
}

void MainDialogHost::RunSetupProgram(const std::u16string& commandLine, ShowMode show, bool isPresetup) {
  StartShellCom();
  StartSetupProgram(dialog_, commandLine, show, isPresetup);
}

void MainDialogHost::CreateShortcut(const std::vector<std::u16string>& items) {
  StartShellCom();
  CreateScriptShortcut(items);
}

void StopShellCom() {
  if (!g_shellComStarted) return;
  g_shellComStarted = false;
  OleUninitialize();
}

void RunScriptPass(HWND dialog, ScriptPass pass) {
  MainDialogHost host(dialog);
  // Three arguments pick the other overload, so this does not recurse; the host lives until that
  // pass returns.
  RunScriptPass(host, Session(), pass);
}

}  // namespace qrx
