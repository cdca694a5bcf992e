// What the main dialog shows of a running extraction: the entry line (control
// 101) and the progress bar (control 106), and when it lets the window
// messages through. Each update asks the window system (under Wine, its
// server) for work, so nothing is asked that changes nothing:
//   - the progress bar is set only when its percentage changes;
//   - the entry line is kept and shown when messages are let through next,
//     so whatever the user or a prompt sees is the entry being extracted;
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
  // Puts a kept entry line into its control.
  void ShowEntryLine();

 private:
  HWND entry_line_ = nullptr;
  HWND progress_ = nullptr;
  std::u16string pending_;
  bool has_pending_ = false;
  unsigned percent_ = ~0u;  // none shown yet
  std::uint64_t last_pump_ = 0;
  bool draining_ = false;   // the last pump found a message
};

// The one display of the main dialog's extraction.
ExtractionDisplay& MainExtractionDisplay();

}  // namespace qrx
