// The decoder's fast loop: decodes codes while at least kFastInputMargin input
// bytes and kFastOutputMargin bytes of output room are left, and hands back to
// the careful path at the first code it cannot finish there. Internal to
// inflate.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/decoding_table.h"
#include "engine/inflate_copy.h"

namespace qrx {

// Between two tests of the limits the loop refills at most twice, each
// advancing at most 7 bytes and loading 8: it reads at most 15 bytes ahead.
constexpr std::size_t kFastInputMargin = 16;
// Codes one pass decodes: a literal or a match.
constexpr std::uint32_t kMaxCodesPerPass = 1;
// Longest match the fast loop copies itself (Deflate's maximum): the lengths
// with at most 5 extra bits. Deflate64's length code 285, with 16, goes to the
// careful path.
constexpr std::size_t kMaxFastLength = 258;
constexpr unsigned kMaxFastLengthExtraBits = 5;
// Output room a pass needs: a match, and one byte more, so that the loop never
// leaves the output at the area's end (the careful path writes only before it,
// sliding the area when it reaches the end). The word copies may write up to
// inflate_copy::kCopyOverrun bytes further, which the buffer keeps behind its
// output area (inflate_output.h).
constexpr std::size_t kFastOutputMargin = kMaxFastLength + 1;

// The decoder's state while the loop runs. Bits above `count` in `bits` repeat
// the next input bytes on return (the caller clears them).
struct FastLoopState {
  const std::uint8_t* in;
  const std::uint8_t* inLimit;   // input end - kFastInputMargin
  std::uint64_t bits;
  unsigned count;
  std::uint8_t* out;
  std::uint8_t* outLimit;        // output area end - kFastOutputMargin
  const std::uint8_t* lowest;    // the first byte a match may copy from
  std::uint32_t codesLeft;
  std::size_t length;    // kNeedsCarefulCopy: the match to copy
  std::size_t distance;
};

// Tables of the decoder's widths, kDecoderLiteralBits and kDecoderDistanceBits
// (inflate_tables.h).
struct FastLoopTables {
  const DecodingEntry* literals;
  const DecodingEntry* distances;
};

// Why a fast-loop run ended.
enum class FastLoopOutcome {
  kLeft,              // a limit was reached: go on carefully
  kEndOfBlock,        // the end-of-block code was decoded
  kBadData,           // an invalid code
  kNeedsCarefulCopy,  // a match reaching behind `lowest`
};

// Runs the loop with the widest instructions this processor may use
// (foundation/cpu_features.h), asked at each run.
FastLoopOutcome RunFastLoop(FastLoopState& state, const FastLoopTables& tables);

}  // namespace qrx
