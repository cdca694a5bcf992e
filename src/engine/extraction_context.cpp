// The engine context and its reset between runs.
#include "engine/extraction_context.h"

#include <cstring>

#include "foundation/disk_file.h"

namespace qrx {

// Keeps one context for the whole process, built on first use, which Reset returns to its starting
// state.
ExtractionContext::ExtractionContext() { std::memset(storeWindow, 0, sizeof storeWindow); }

ExtractionContext::~ExtractionContext() = default;

void ExtractionContext::Reset() {
  // This assigns only the base part, so the password and window are cleared separately below.
  static_cast<ContextState&>(*this) = ContextState{};
  password.Clear();
  std::memset(storeWindow, 0, sizeof storeWindow);
}

ExtractionContext& EngineContext() {
  static ExtractionContext context;
  return context;
}

}  // namespace qrx
