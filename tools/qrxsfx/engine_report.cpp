// The sink is the tracker's only way out. The tool binds no tracker host, so
// nothing is ever cancelled.
#include "qrxsfx/engine_report.h"

#include "foundation/error_tracker.h"
#include "foundation/text_convert.h"

namespace qrxsfx {

EngineReport::EngineReport() {
  qrx::Errors().RaiseExitCode(qrx::XC_SUCCESS);  // XC_SUCCESS always overwrites
  qrx::Errors().SetSink(this);
}

EngineReport::~EngineReport() { qrx::Errors().SetSink(nullptr); }

void EngineReport::AppendErrorLine(std::u16string_view line) { lines.push_back(qrx::WideToUtf8(line)); }

int EngineReport::ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) {
  lines.push_back(qrx::WideToUtf8(caption) + ": " + qrx::WideToUtf8(text));
  return style == qrx::kBoxOk ? qrx::kBoxAnswerOk : qrx::kBoxAnswerCancel;
}

qrx::QRX_EXIT EngineReport::ExitCode() { return qrx::Errors().ExitCode(); }

}  // namespace qrxsfx
