// The engine's callbacks and the error tracker's sink, answered by STARTDLG.
#include "installer/dialog_callbacks_win32.h"

#include <windows.h>
#include <commctrl.h>

#include "foundation/text_win32_cast.h"
#include "installer/dialog_controls_win32.h"
#include "installer/dialog_text.h"
#include "installer/extraction_display_win32.h"
#include "installer/main_dialog_host_win32.h"
#include "installer/overwrite_prompt.h"
#include "installer/password_prompt.h"
#include "installer/main_dialog_window_win32.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
void MainDialogCallbacks::OnArchiveStatus(char16_t command, const std::u16string& archiveName) {
  AppendLogText(false, ArchiveStatusText(command, archiveName));
}

MainDialogCallbacks::MainDialogCallbacks() { MainExtractionDisplay().Begin(MainDialogWindow()); }

MainDialogCallbacks::~MainDialogCallbacks() { MainExtractionDisplay().End(); }

// The cancel flag is read after the pump, so a cancellation set by the message just handled
// already stops the engine at this entry; false means stop.
bool MainDialogCallbacks::OnEntryStatus(const std::u16string& entryName, bool skipping) {
  ExtractionDisplay& display = MainExtractionDisplay();
  display.SetEntryLine(EntryStatusText(entryName, skipping));
  display.PumpWhenDue();
  return !Session().cancelled;
}

void MainDialogCallbacks::OnProgress(std::int64_t position, std::int64_t total) {
  ExtractionDisplay& display = MainExtractionDisplay();
  display.SetPercent(static_cast<unsigned>(ProgressPercent(position, total)));
  display.PumpWhenDue();
}

void MainDialogCallbacks::OnPumpMessages() { MainExtractionDisplay().PumpWhenDue(); }

bool MainDialogCallbacks::IsCancelRequested() { return Session().cancelled; }

// The prompts have the entry they ask about in the entry line behind them.
int MainDialogCallbacks::OnOverwritePrompt(std::u16string& name, std::int64_t size, std::uint64_t modified, int) {
  MainExtractionDisplay().ShowPending();
  return qrx::OnOverwritePrompt(name, size, modified);
}

bool MainDialogCallbacks::OnPasswordNeeded(int kind, const std::u16string& entryName, ProtectedPassword& store) {
  MainExtractionDisplay().ShowPending();
  // The qualifier selects the namespace's function. Without it the name would find this member,
  // which takes the same arguments, and the call would recurse without end.
  return qrx::OnPasswordNeeded(kind, entryName, store);
}

void MainDialogSink::AppendErrorLine(std::u16string_view line) { AppendLogText(true, std::u16string(line)); }

void MainDialogSink::PumpOneMessage() { qrx::PumpOneMessage(); }

int MainDialogSink::ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) {
  MainExtractionDisplay().ShowPending();
  return ShowBoxOrLog(MainDialogWindow(), std::u16string(text), std::u16string(caption), style);
}

}  // namespace qrx
