// Catches what the module's code reports while the tool runs it: the error
// tracker's lines and boxes become text lines, and the tracker starts from a
// clean exit code, so each engine run of the tool stands on its own.
#pragma once

#include <string>
#include <vector>

#include "foundation/exit_codes.h"
#include "foundation/message_sink.h"

namespace qrxsfx {

class EngineReport final : public qrx::MessageSink {
 public:
  EngineReport();   // installs itself as the tracker's sink
  ~EngineReport();  // restores the default sink
  EngineReport(const EngineReport&) = delete;
  EngineReport& operator=(const EngineReport&) = delete;

  void AppendErrorLine(std::u16string_view line) override;
  void PumpOneMessage() override {}
  // Nobody answers: the box's text becomes a line and the answer is Cancel (OK
  // for a box that has only OK), as an unattended run would have it.
  int ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override;

  std::vector<std::string> lines;  // UTF-8
  // The tracker's exit code: what the module would return for the same events.
  static qrx::QRX_EXIT ExitCode();
};

}  // namespace qrxsfx
