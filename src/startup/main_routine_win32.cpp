// The main routine, step by step. Preparation (start directory, UI libraries,
// command line, environment, icon), the modal main dialog, then wind-down
// (viewers, temporary folder, password, side picture) and the exit code.
#include "startup/main_routine.h"

#include <windows.h>

#include <string>

#include "foundation/error_tracker.h"
#include "startup/main_routine_rules.h"
#include "startup/sfx_session.h"
#include "startup/ui_components.h"

namespace qrx {
namespace {

constexpr int kAppIconId = 100;
constexpr DWORD kTimerProcExceptionSuppression = 7;  // UOI_TIMERPROC_EXCEPTION_SUPPRESSION
constexpr DWORD kChildWaitStepMs = 10;

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string CurrentDirectoryText() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::u16string buffer(length, u'\0');
  DWORD written = GetCurrentDirectoryW(length, reinterpret_cast<wchar_t*>(buffer.data()));
  buffer.resize(written < length ? written : 0);
  return buffer;
}

std::u16string ModuleFileNameText() {
  std::u16string buffer(MAX_PATH, u'\0');
  while (true) {
    DWORD written = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer.data()),
                                       static_cast<DWORD>(buffer.size()));
    if (written == 0) return {};
    if (written < buffer.size()) {
      buffer.resize(written);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);  // cut off: try again with room for a long path
  }
}

void SetStartTimeVariable() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::u16string text = FormatStartTime({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                         now.wMilliseconds});
  SetEnvironmentVariableW(L"sfxstime", Wide(text));
}

// Until the main dialog is wired in: STARTDLG closes on Install or Cancel,
// and Cancel marks the run as cancelled.
INT_PTR CALLBACK BasicStartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (Session().app_icon) {
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Session().app_icon));
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Session().app_icon));
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) Session().cancelled = true;
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// Waits for a process to end while the window messages keep flowing.
void WaitWhileDispatching(HANDLE process) {
  while (WaitForSingleObject(process, kChildWaitStepMs) == WAIT_TIMEOUT) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

std::uint32_t RunMainRoutine() {
  SfxSession& session = Session();
  ErrorTracker& tracker = Errors();

  // The unsafe-DLL check belongs first, before anything loads a library.
  DWORD suppress = 0;
  SetUserObjectInformationW(GetCurrentProcess(), kTimerProcExceptionSuppression, &suppress, sizeof suppress);
  session.start_directory = CurrentDirectoryText();

  UiComponents ui;
  InitUiComponents(ui);
  session.handover.Reset();
  // The command-line switches, the elevated instance's pipe hand-over and the
  // setup program's "sfxcmd" / "sfxpar" are applied here.

  session.module_path = ModuleFileNameText();
  SetEnvironmentVariableW(L"sfxname", Wide(session.module_path));
  SetStartTimeVariable();

  HINSTANCE instance = GetModuleHandleW(nullptr);
  session.app_icon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
  // The side picture, the language block and the two HTML viewers are set up here.

  DialogBoxParamW(instance, L"STARTDLG", nullptr, BasicStartDlgProc, 0);

  if (session.cleanup_delay_ms != 0) Sleep(static_cast<DWORD>(session.cleanup_delay_ms));
  if (session.temp_mode) RemoveTempFolder();
  session.entered_password.Clear();
  if (session.side_bitmap) {
    DeleteObject(static_cast<HGDIOBJ>(session.side_bitmap));
    session.side_bitmap = nullptr;
  }

  ApplyCancelRule(tracker, session);
  session.cancelled = true;  // from here on every wait step treats the run as cancelled
  if (session.child_process) {
    WaitWhileDispatching(static_cast<HANDLE>(session.child_process));
    CloseHandle(static_cast<HANDLE>(session.child_process));
    session.child_process = nullptr;
  }
  std::uint32_t code = FinalExitCode(tracker.ExitCode(), session);
  ShutdownUiComponents(ui);
  return code;
}

}  // namespace qrx
