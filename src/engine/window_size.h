// The one 64 KiB window of the engine: the Deflate and Deflate64 decoder's
// circular window (ExtractionContext::storeWindow) and the buffer stored
// members are copied through. The decoder's fast loop derives its limits from
// it (inflate_fast_loop.h).
#pragma once

#include <cstddef>

namespace qrx {

constexpr std::size_t kWindowSize = 65536;

// Deflate64 distances reach 65,536 bytes back, and window positions wrap with
// a mask.
static_assert(kWindowSize >= 65536, "a Deflate64 distance must stay inside the window");
static_assert((kWindowSize & (kWindowSize - 1)) == 0, "window positions wrap with a mask");

}  // namespace qrx
