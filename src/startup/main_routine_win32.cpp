// The main routine, step by step. Preparation (start directory, UI libraries,
// command line, environment, icon, side picture, language block), the
// installer (the modal main dialog), then wind-down (temporary folder,
// password, side picture) and the exit code.
#include "startup/main_routine.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/central_directory.h"
#include "engine/install_journal.h"
#include "foundation/error_tracker.h"
#include "foundation/message_box_win32.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/process_wait.h"
#include "installer/installer_main.h"
#include "installer/run_log.h"
#include "localisation/dialog_localizer_win32.h"
#include "localisation/language_block.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "session/session_tracker_host.h"
#include "session/sfx_session.h"
#include "startup/command_line_switches.h"
#include "startup/dll_safety.h"
#include "startup/elevation_win32.h"
#include "startup/file_holders.h"
#include "startup/installer_services.h"
#include "startup/main_routine_rules.h"
#include "startup/run_outcome_log.h"
#include "startup/setup_environment.h"
#include "startup/ui_components.h"

namespace qrx {
namespace {

constexpr int kAppIconId = 100;
constexpr DWORD kTimerProcExceptionSuppression = 7;  // UOI_TIMERPROC_EXCEPTION_SUPPRESSION

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void SetStartTimeVariable() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::u16string text = FormatStartTime({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                         now.wMilliseconds});
  SetEnvironmentVariableW(L"sfxstime", Wide(text));
}

// The switches, then "sfxcmd" and "sfxpar" for the setup program. An elevated
// instance takes those, with the password and the shortcut folders, from the
// installing process over the pipe; when nothing arrives it works from its
// own command line and sets neither variable.
void ApplyCommandLine(SfxSession& session) {
  const wchar_t* line = GetCommandLineW();
  if (!line || !*line) return;
  std::u16string text(reinterpret_cast<const char16_t*>(line));
  ParseCommandLineSwitches(text, session);
  if (session.elevated_child) {
    ReceiveHandover(session);
  } else {
    SetSetupEnvironment(text);
  }
}

// Waits for the elevated instance; its exit code when it could be read.
std::optional<std::uint32_t> WaitForElevatedInstance(SfxSession& session) {
  HANDLE process = static_cast<HANDLE>(session.child_process);
  WaitRelayingElevatedLog(process);  // its log lines join this process's log meanwhile
  std::optional<std::uint32_t> code;
  DWORD exitCode = 0;
  if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &exitCode)) code = exitCode;
  CloseHandle(process);
  session.child_process = nullptr;
  return code;
}

// Removes what a failed run created (never what existed before, never a
// replaced file) and logs what stays. The destination must not be the current
// folder, or it could not be removed.
void RollBackInstallation(SfxSession& session) {
  if (session.install_journal.Empty()) return;
  SetCurrentDirectoryW(Wide(session.start_directory));
  const RollBackResult result = RollBackJournal(session.install_journal);
  for (const std::u16string& line : RollBackLogLines(result)) WriteRunLog(line);
}

bool SetupProgramStarted(const SfxSession& session) {
  return std::any_of(session.started_programs.begin(), session.started_programs.end(),
                     [](const StartedProgram& p) { return p.started && !p.presetup; });
}

// The lines the log ends with before the exit code: the programs Setup and
// Presetup started, the files in use, and the files left for the restart.
void LogRunSummary(const SfxSession& session, const ErrorTracker& tracker) {
  for (const StartedProgram& program : session.started_programs) WriteRunLog(StartedProgramLogLine(program));
  for (const std::u16string& name : tracker.LockedFiles()) {
    const std::u16string file = session.install_journal.FullPath(name);
    WriteRunLog(LockedFileLogLine(file, FileHolders(file)));
  }
  for (const std::u16string& file : session.left_for_restart) {
    WriteRunLog(u"left for removal at the next restart: " + file);
  }
}

// The box of -h and /?, captioned with the installer's file name.
void ShowUsageBox(const std::u16string& modulePath) {
  const std::u16string caption(NamePart(modulePath));
  const std::u16string text(LoadMessageText(IDS_USAGE));
  ShowMessageBox(nullptr, Wide(text), Wide(caption), MB_ICONINFORMATION | MB_SETFOREGROUND | MessageBoxReadingFlags());
}

}  // namespace

std::uint32_t RunMainRoutine() {
  ApplyDllSafety();  // first, before anything loads a library
  SfxSession& session = Session();
  ErrorTracker& tracker = Errors();
  // The tracker stops its lines once the session is cancelled and forgets the
  // session's password after a wrong-password box.
  static SessionTrackerHost trackerHost(session);
  tracker.SetHost(&trackerHost);

  DWORD suppress = 0;
  SetUserObjectInformationW(GetCurrentProcess(), kTimerProcExceptionSuppression, &suppress, sizeof suppress);
  CurrentDirectory(session.start_directory);

  session.handover.Reset();
  ApplyCommandLine(session);
  // A run that shows no window loads none of the dialogs' libraries (the
  // switches need none of them).
  const bool windowless = RunsWithoutWindow(session);
  UiComponents ui;
  if (!windowless) InitUiComponents(ui);
  StartRunLog(session.elevated_child);  // an elevated instance's lines go to its parent over the pipe

  session.module_path = ModuleFileName();
  SetEnvironmentVariableW(L"sfxname", Wide(session.module_path));
  SetStartTimeVariable();

  const std::optional<std::int64_t> archiveStart = FindArchiveStart(session.module_path);
  // Only uninstall.exe, which carries no archive, is an uninstaller: an
  // installer ignores the uninstall switches like any other unknown switch.
  if (archiveStart) {
    session.uninstall_mode = false;
    session.uninstall_finish.clear();
  }
  if (session.uninstall_mode || !session.uninstall_finish.empty()) {
    const std::uint32_t code = RunUninstaller();
    FinishRunLog(code);  // at -sq without -sl a failure leaves the automatic log
    ShutdownUiComponents(ui);
    return code;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!windowless) session.app_icon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
  // The side picture is decoded when a dialog is about to be shown
  // (SessionSideBitmap): a run that shows none needs no picture.
  // Before any window exists: a right-to-left block sets the default layout.
  // The block lies between the image and the archive: the search ends where
  // the archive begins, so no member's data is ever taken for it.
  // Without an archive the search still ends at a certificate table, which
  // a signature leaves out.
  // The archive has been looked for above: ModuleDataEnd does not search again.
  std::optional<std::uint64_t> languageEnd;
  if (const std::optional<std::int64_t> end = ModuleDataEnd(session.module_path, archiveStart)) {
    languageEnd = static_cast<std::uint64_t>(*end);
  }
  LoadLanguageBlock(session.module_path, languageEnd);
  if (session.show_usage && !session.elevated_child) {
    // -h or /?: the switches and the exit codes, and nothing is installed.
    if (!session.unattended) ShowUsageBox(session.module_path);
    FinishRunLog(XC_SUCCESS);
    ShutdownUiComponents(ui);
    return XC_SUCCESS;
  }
  StartupServices services;
  RunInstaller(services);

  if (session.cleanup_delay_ms != 0) Sleep(static_cast<DWORD>(session.cleanup_delay_ms));
  ApplyCancelRule(tracker, session);
  // The temporary folder goes whole below; anywhere else a failed run takes
  // back what it created. Once a setup program has run on the files (and a
  // cancel could only end the wait for it) they are its to keep.
  if (!session.temp_mode && !SetupProgramStarted(session) && TakesBackInstallation(tracker.ExitCode(), session)) {
    RollBackInstallation(session);
  }
  if (session.temp_mode) RemoveTempFolder();
  session.entered_password.Clear();
  if (session.side_bitmap) {
    DeleteObject(static_cast<HGDIOBJ>(session.side_bitmap));
    session.side_bitmap = nullptr;
  }

  session.cancelled = true;  // from here on every wait step treats the run as cancelled
  std::optional<std::uint32_t> elevatedCode;
  if (session.child_process) elevatedCode = WaitForElevatedInstance(session);
  // The elevated instance did the installation: its result is the run's result.
  std::uint32_t code = elevatedCode ? *elevatedCode : FinalExitCode(tracker.ExitCode(), session);
  bool fromSetupProgram = !elevatedCode && session.setup_code_enabled && session.setup_exit_code_known;
  if (session.installer_family_codes) {
    // An elevated instance maps its own code (it alone knows what it left for
    // the restart); mapping that code again here keeps it.
    code = InstallerFamilyCode(code, {!session.left_for_restart.empty(), tracker.DiskFullSeen()});
    fromSetupProgram = false;
  }
  LogRunSummary(session, tracker);
  FinishRunLog(code, fromSetupProgram);
  if (!windowless) ShutdownUiComponents(ui);
  return code;
}

}  // namespace qrx
