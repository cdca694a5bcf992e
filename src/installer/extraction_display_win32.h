// What the main dialog shows of a running extraction: the entry line (control
// 101) and the progress bar (control 106), and when it lets the window
// messages through. Each update asks the window system (under Wine, its
// server) for work, and the bar repaints itself at once, so:
//   - the entry line and the percentage are kept and put into their controls
//     when messages are let through next, so whatever the user, a click or a
//     prompt meets shows the entry and the progress of that moment;
//   - the bar is set only when its percentage changes;
//   - messages are let through on a clock, every kPumpIntervalMs, and at every
//     call while they keep arriving, one at a time as before.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace qrx {

class ExtractionDisplay {
 public:
  static constexpr std::uint64_t kPumpIntervalMs = 15;

  // Starts an extraction in `dialog`: the controls are looked up once.
  void Begin(HWND dialog);
  // Shows what is still to be shown; the display then rests until Begin.
  void End();

  void SetEntryLine(std::u16string text);
  void SetPercent(unsigned percent);
  // Lets one waiting message through when it is time (PumpOneMessage).
  void PumpWhenDue();
  // Puts the kept entry line and percentage into their controls.
  void ShowPending();

 private:
  HWND entry_line_ = nullptr;
  HWND progress_ = nullptr;
  std::u16string pending_;
  bool has_pending_ = false;
  unsigned percent_ = ~0u;  // the bar's position; none set yet
  unsigned pending_percent_ = ~0u;
  std::uint64_t last_pump_ = 0;
  bool draining_ = false;   // the last pump found a message
};

// The one display of the main dialog's extraction.
ExtractionDisplay& MainExtractionDisplay();

}  // namespace qrx
