// ShellSetupSystem: the shell request and the waits of the setup program.
#include "installer/setup_program_win32.h"

#include <shellapi.h>

#include "foundation/file_attributes.h"
#include "foundation/path_system.h"
#include "foundation/process_wait.h"
#include "foundation/text_format.h"
#include "foundation/text_win32_cast.h"
#include "installer/dialog_text.h"
#include "installer/main_dialog_window_win32.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Carries out the setup program's decisions with Win32 calls. StartSetupProgram wraps the dialog
// handle in a ShellSetupSystem and passes it with the global session to RunSetupProgram, which
// calls back through the interface. Start hands out the process handle that the waits and
// ReadExitCode use, and Close must release it afterwards. The 112 bytes asserted here are the
// 64-bit layout, so a 32-bit build stops at this line.
static_assert(sizeof(SHELLEXECUTEINFOW) == 112, "the shell expects the 112-byte SHELLEXECUTEINFOW");
// SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_NOASYNC: a process
// handle to wait on, network drives connected, and the request finished
// before the call returns.
constexpr ULONG kSetupMask = 0x1C0;
// Ties the literal to the named flags: 0x40 + 0x80 + 0x100 = 0x1C0.
static_assert(kSetupMask == (SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_NOASYNC));

int ShowCommand(ShowMode show) {
  switch (show) {
    case ShowMode::Hide: return SW_HIDE;
    case ShowMode::Maximize: return SW_MAXIMIZE;
    case ShowMode::Minimize: return SW_MINIMIZE;
    // Leaves the switch so that a value outside the enumerators also ends at SW_SHOWNORMAL.
    case ShowMode::Normal: break;
  }
  return SW_SHOWNORMAL;
}

// A null verb selects the file type's default one. The pointer borrows the string's buffer, so the
// request must outlive the shell call.
const wchar_t* TextOrNone(const std::u16string& text) { return text.empty() ? nullptr : AsWide(text.c_str()); }

}  // namespace

bool ShellSetupSystem::Exists(const std::u16string& path) { return FileAttributesOf(path) != kInvalidFileAttributes; }

std::u16string ShellSetupSystem::FullPath(const std::u16string& path) { return FullPathName(path); }

bool ShellSetupSystem::Start(const SetupShellRequest& request, Process& process) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = kSetupMask | (request.suppress_error_ui ? SEE_MASK_FLAG_NO_UI : 0);
  info.lpVerb = TextOrNone(request.verb);
  info.lpFile = AsWide(request.file.c_str());
  info.lpParameters = TextOrNone(request.parameters);
  info.nShow = ShowCommand(request.show);
  if (!ShellExecuteExW(&info)) return false;
  // SEE_MASK_NOCLOSEPROCESS makes the caller the owner of this handle.
  process = info.hProcess;
  return true;
}

// The window may already have been destroyed, so a non-null handle alone does not prove that there
// is a dialog.
bool ShellSetupSystem::IsDialogVisible() { return dialog_ && IsWindow(dialog_) && IsWindowVisible(dialog_); }

// Makes no check of its own: RunSetupProgram calls it only after IsDialogVisible returned true.
void ShellSetupSystem::HideDialog() { ShowWindow(dialog_, SW_HIDE); }

void ShellSetupSystem::ShowDialog() { ShowWindow(dialog_, SW_SHOWNORMAL); }

void ShellSetupSystem::WaitForInputIdle(Process process, std::uint32_t limitMs) {
  ::WaitForInputIdle(static_cast<HANDLE>(process), limitMs);
}

void ShellSetupSystem::WaitForExit(Process process) { WaitForProcessPumping(process); }

// Belongs after WaitForExit, because a process still running reports 259 (STILL_ACTIVE). On
// failure `code` keeps its value.
bool ShellSetupSystem::ReadExitCode(Process process, std::uint32_t& code) {
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(static_cast<HANDLE>(process), &exitCode)) return false;
  code = exitCode;
  return true;
}

void ShellSetupSystem::Close(Process process) { CloseHandle(static_cast<HANDLE>(process)); }

void StartSetupProgram(HWND dialog, const std::u16string& commandText, ShowMode show, bool isPresetup) {
  ShellSetupSystem system(dialog);
  std::u16string program;
  if (RunSetupProgram(system, Session(), commandText, show, isPresetup, &program) != SetupOutcome::kProgramTooLong) {
    return;
  }
  // Logged, not counted as an error: like a program the shell cannot start.
  AppendLogText(false, FormatMessageText(IDS_CANNOTOPEN, ShortenedForLog(program)));
  AppendLogText(false, FormatText(LoadMessageText(IDS_MAXPATHLIMIT), static_cast<int>(kMaxShellPathUnits)));
}

}  // namespace qrx
