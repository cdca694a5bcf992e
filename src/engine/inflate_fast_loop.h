// The decoder's fast loop: decodes codes while at least kFastInputMargin input
// bytes are left and the window position is at most kFastPositionLimit, and hands
// back to the careful path at the first code it cannot finish there. Internal to
// inflate.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/decoding_table.h"
#include "engine/inflate_copy.h"
#include "engine/window_size.h"

namespace qrx {

// A fast-loop pass refills at most three times, each advancing at most 7 bytes
// and loading 8.
constexpr std::size_t kFastInputMargin = 32;
// Codes one fast-loop pass may decode (three literals, or two and a match).
constexpr std::uint32_t kMaxCodesPerPass = 4;
// Longest match the fast loop copies itself (Deflate's maximum); longer Deflate64
// matches go through the careful copy.
constexpr std::size_t kMaxFastLength = 258;
// Room a pass may need in the window: two literals, a match and the bytes its
// word moves may use behind it (inflate_copy.h kCopySlack).
static_assert(kWindowSize > 2 + kMaxFastLength + inflate_copy::kCopySlack,
              "the window must have room for a fast-loop pass");
constexpr std::size_t kFastPositionLimit = kWindowSize - 2 - kMaxFastLength - inflate_copy::kCopySlack;

// The decoder's state while the loop runs. Bits above `count` in `bits` repeat
// the next input bytes on return (the caller clears them).
struct FastLoopState {
  const std::uint8_t* in;
  const std::uint8_t* inLimit;  // input end - kFastInputMargin
  std::uint64_t bits;
  unsigned count;
  std::size_t pos;
  std::uint32_t codesLeft;
  std::size_t length;    // kNeedsCarefulCopy: the match to copy
  std::size_t distance;
};

struct FastLoopTables {
  const DecodingEntry* literals;
  const DecodingEntry* distances;
  std::uint64_t literalMask;
  std::uint64_t distanceMask;
};

// Why a fast-loop run ended.
enum class FastLoopOutcome {
  kLeft,              // a limit was reached: go on carefully
  kEndOfBlock,        // the end-of-block code was decoded
  kBadData,           // an invalid code
  kNeedsCarefulCopy,  // a match that wraps or is longer than 258
};

// Runs the loop with the widest instructions this processor may use
// (foundation/cpu_features.h), asked at each run.
FastLoopOutcome RunFastLoop(FastLoopState& state, std::uint8_t* window,
                            const FastLoopTables& tables);

}  // namespace qrx
