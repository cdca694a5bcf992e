// The fast loop, compiled twice on x86-64: for the baseline instruction set and
// with BMI2 (shifts by any register, bit-field extraction), picked at run time.
#include "engine/inflate_fast_loop.h"

#include "engine/inflate_copy.h"
#include "foundation/cpu_features.h"

namespace qrx {
namespace {

using inflate_copy::CopyMatchFast;
using inflate_copy::CopyWords;
using inflate_copy::Load64;

inline std::uint64_t LowBits(std::uint64_t bits, unsigned count) {
  return bits & ((std::uint64_t{1} << count) - 1);
}

inline bool IsLink(unsigned op) { return op - kOpLinkFirst <= kOpLinkLast - kOpLinkFirst; }

#if defined(__GNUC__)
#define QRX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QRX_ALWAYS_INLINE inline
#endif

QRX_ALWAYS_INLINE FastLoopOutcome FastLoopBody(FastLoopState& state, std::uint8_t* const window,
                                               const FastLoopTables& tables) {
  const std::uint8_t* in = state.in;
  const std::uint8_t* const inLimit = state.inLimit;
  std::uint64_t bits = state.bits;
  unsigned count = state.count;
  std::size_t pos = state.pos;
  std::uint32_t codesLeft = state.codesLeft;
  const DecodingEntry* const literals = tables.literals;
  const DecodingEntry* const distances = tables.distances;
  const std::uint64_t literalMask = tables.literalMask;
  const std::uint64_t distanceMask = tables.distanceMask;
  FastLoopOutcome outcome = FastLoopOutcome::kLeft;
  // Whether another pass may start with the window position at p.
  const auto canPass = [&](std::size_t p) {
    return in <= inLimit && p <= kFastPositionLimit && codesLeft >= kMaxCodesPerPass;
  };
  // Refill: take whole bytes up to 56..63 bits; the bits above count repeat the
  // next input bytes, so the next refill may OR them in again.
  const auto refill = [&] {
    bits |= Load64(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  };
  // Each pass starts refilled, with the entry of its first code looked up.
  if (!canPass(pos)) goto done;
  refill();
  DecodingEntry entry;  // declared without a value: the goto above passes it
  entry = literals[bits & literalMask];
  for (;;) {
    if (EntryOp(entry) == kOpLiteral) {
      bits >>= EntryBits(entry);
      count -= EntryBits(entry);
      window[pos++] = static_cast<std::uint8_t>(EntryValue(entry));
      entry = literals[bits & literalMask];
      if (EntryOp(entry) == kOpLiteral) {
        bits >>= EntryBits(entry);
        count -= EntryBits(entry);
        window[pos++] = static_cast<std::uint8_t>(EntryValue(entry));
        entry = literals[bits & literalMask];
        if (EntryOp(entry) == kOpLiteral) {
          bits >>= EntryBits(entry);
          count -= EntryBits(entry);
          window[pos++] = static_cast<std::uint8_t>(EntryValue(entry));
          codesLeft -= 3;
          if (!canPass(pos)) break;
          refill();
          entry = literals[bits & literalMask];
          continue;
        }
        --codesLeft;
      }
      --codesLeft;
      refill();  // the entry looked up stays valid
    }
    unsigned op = EntryOp(entry);
    if (op > kOpMaxExtraBits) {  // not a length: a link, a literal, the end or invalid
      while (IsLink(op)) {
        bits >>= EntryBits(entry);
        count -= EntryBits(entry);
        entry = literals[EntryValue(entry) + LowBits(bits, op - kOpLiteral)];
        op = EntryOp(entry);
      }
      if (op == kOpLiteral) {
        --codesLeft;
        bits >>= EntryBits(entry);
        count -= EntryBits(entry);
        window[pos++] = static_cast<std::uint8_t>(EntryValue(entry));
        if (!canPass(pos)) break;
        refill();
        entry = literals[bits & literalMask];
        continue;
      }
      if (op > kOpMaxExtraBits) {
        --codesLeft;
        bits >>= EntryBits(entry);
        count -= EntryBits(entry);
        outcome = op == kOpEndOfBlock ? FastLoopOutcome::kEndOfBlock : FastLoopOutcome::kBadData;
        break;
      }
    }
    --codesLeft;
    // The code and its extra bits leave the buffer in one shift.
    std::uint64_t codeBits = bits;
    unsigned taken = EntryBits(entry) + op;
    bits >>= taken;
    count -= taken;
    const std::size_t length = EntryValue(entry) + LowBits(codeBits >> EntryBits(entry), op);

    refill();
    entry = distances[bits & distanceMask];
    op = EntryOp(entry);
    if (op > kOpMaxExtraBits) {  // a link or invalid
      while (IsLink(op)) {
        bits >>= EntryBits(entry);
        count -= EntryBits(entry);
        entry = distances[EntryValue(entry) + LowBits(bits, op - kOpLiteral)];
        op = EntryOp(entry);
      }
      if (op > kOpMaxExtraBits) {
        outcome = FastLoopOutcome::kBadData;
        break;
      }
    }
    codeBits = bits;
    taken = EntryBits(entry) + op;
    bits >>= taken;
    count -= taken;
    const std::size_t distance = EntryValue(entry) + LowBits(codeBits >> EntryBits(entry), op);

    if (length <= kMaxFastLength) {
      if (distance <= pos) {
        // The next code's entry is looked up while the copy runs.
        const std::size_t next = pos + length;
        if (!canPass(next)) {
          CopyMatchFast(window + pos, distance, length);
          pos = next;
          break;
        }
        refill();
        entry = literals[bits & literalMask];
        CopyMatchFast(window + pos, distance, length);
        pos = next;
        continue;
      }
      // The source starts behind the window's start, at its end: fine when it
      // neither wraps again nor runs into the destination.
      const std::size_t src = pos + kWindowSize - distance;
      if (src >= pos + length && src + length <= kWindowSize) {
        CopyWords(window + pos, window + src, length);
        pos += length;
        if (!canPass(pos)) break;
        refill();
        entry = literals[bits & literalMask];
        continue;
      }
    }
    state.length = length;
    state.distance = distance;
    outcome = FastLoopOutcome::kNeedsCarefulCopy;
    break;
  }
done:
  state.in = in;
  state.bits = bits;
  state.count = count;
  state.pos = pos;
  state.codesLeft = codesLeft;
  return outcome;
}

FastLoopOutcome FastLoopBaseline(FastLoopState& state, std::uint8_t* window,
                                 const FastLoopTables& tables) {
  return FastLoopBody(state, window, tables);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("bmi2"))) FastLoopOutcome FastLoopBmi2(FastLoopState& state,
                                                             std::uint8_t* window,
                                                             const FastLoopTables& tables) {
  return FastLoopBody(state, window, tables);
}

#endif

}  // namespace

FastLoopOutcome RunFastLoop(FastLoopState& state, std::uint8_t* window,
                            const FastLoopTables& tables) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (CpuHasBmi2()) return FastLoopBmi2(state, window, tables);
  return FastLoopBaseline(state, window, tables);
#else
  return FastLoopBaseline(state, window, tables);
#endif
}

}  // namespace qrx
