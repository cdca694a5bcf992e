// The main dialog's entry line, progress bar and message clock during an
// extraction.
#include "installer/extraction_display_win32.h"

#include <commctrl.h>

#include "foundation/text_win32_cast.h"
#include "installer/main_dialog_window_win32.h"
#include "resources/resource_ids.h"

namespace qrx {

// Holds back the entry line and the percentage so that frequent engine calls cost little, and
// writes them to the controls when messages are let through or a prompt is about to open. Begin
// resets all of it for a new run; a null dialog leaves both controls null, and updates then go
// nowhere.
void ExtractionDisplay::Begin(HWND dialog) {
  entry_line_ = dialog ? GetDlgItem(dialog, IDC_DESTEDITTITLE) : nullptr;
  progress_ = dialog ? GetDlgItem(dialog, IDC_PROGRESS) : nullptr;
  has_pending_ = false;
  percent_ = pending_percent_ = ~0u;
  last_pump_ = GetTickCount64();
  draining_ = false;
}

void ExtractionDisplay::End() {
  ShowPending();
  entry_line_ = progress_ = nullptr;
}

void ExtractionDisplay::SetEntryLine(std::u16string text) {
  pending_ = std::move(text);
  has_pending_ = true;
}

void ExtractionDisplay::SetPercent(unsigned percent) { pending_percent_ = percent; }

void ExtractionDisplay::PumpWhenDue() {
  const std::uint64_t now = GetTickCount64();
  // After a pump at 1000 ms a call at 1010 returns here and one at 1015 goes on; while the last
  // pump found a message, the clock is ignored.
  if (!draining_ && now - last_pump_ < kPumpIntervalMs) return;
  last_pump_ = now;
  draining_ = PumpOneMessage();  // shows what is pending first
}

void ExtractionDisplay::ShowPending() {
  if (has_pending_) {
    has_pending_ = false;
    if (entry_line_) SetWindowTextW(entry_line_, AsWide(pending_.c_str()));
  }
  if (pending_percent_ != percent_ && pending_percent_ != ~0u && progress_) {
    percent_ = pending_percent_;
    SendMessageW(progress_, PBM_SETPOS, percent_, 0);
  }
}

ExtractionDisplay& MainExtractionDisplay() {
  static ExtractionDisplay display;
  return display;
}

}  // namespace qrx
