// The engine's callbacks and the error tracker's sink, answered by STARTDLG.
#include "installer/dialog_callbacks_win32.h"

#include <windows.h>
#include <commctrl.h>

#include "foundation/text_win32_cast.h"
#include "installer/dialog_controls_win32.h"
#include "installer/dialog_text.h"
#include "installer/main_dialog_host_win32.h"
#include "installer/overwrite_prompt.h"
#include "installer/password_prompt.h"
#include "installer/start_dialog_win32.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

HWND Dialog() { return static_cast<HWND>(Session().main_window); }

}  // namespace

void MainDialogCallbacks::OnArchiveStatus(char16_t command, const std::u16string& archiveName) {
  AppendLogText(false, ArchiveStatusText(command, archiveName));
}

bool MainDialogCallbacks::OnEntryStatus(const std::u16string& entryName, bool skipping) {
  SetDlgItemTextW(Dialog(), IDC_DESTEDITTITLE, AsWide(EntryStatusText(entryName, skipping).c_str()));
  PumpOneMessage();
  return !Session().cancelled;
}

void MainDialogCallbacks::OnProgress(std::int64_t position, std::int64_t total) {
  SendDlgItemMessageW(Dialog(), IDC_PROGRESS, PBM_SETPOS, ProgressPercent(position, total), 0);
  PumpOneMessage();
}

void MainDialogCallbacks::OnPumpMessages() { PumpOneMessage(); }

bool MainDialogCallbacks::IsCancelRequested() { return Session().cancelled; }

int MainDialogCallbacks::OnOverwritePrompt(std::u16string& name, std::int64_t size, std::uint64_t modified, int) {
  return qrx::OnOverwritePrompt(name, size, modified);
}

bool MainDialogCallbacks::OnPasswordNeeded(int kind, const std::u16string& entryName, ProtectedPassword& store) {
  return qrx::OnPasswordNeeded(kind, entryName, store);
}

void MainDialogSink::AppendErrorLine(std::u16string_view line) { AppendLogText(true, std::u16string(line)); }

void MainDialogSink::PumpOneMessage() { qrx::PumpOneMessage(); }

int MainDialogSink::ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) {
  return ShowBoxOrLog(Dialog(), std::u16string(text), std::u16string(caption), style);
}

}  // namespace qrx
