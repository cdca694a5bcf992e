// The fast loop, compiled twice on x86-64: for the baseline instruction set and
// with BMI2 (shifts by any register, bit-field extraction), picked at run time.
#include "engine/inflate_fast_loop.h"

#include "engine/inflate_copy.h"
#include "engine/inflate_tables.h"
#include "foundation/cpu_features.h"


namespace qrx {
namespace {

using inflate_copy::CopyMatch;
using inflate_copy::Load64;

inline bool IsLink(unsigned op) { return op - kOpLinkFirst <= kOpLinkLast - kOpLinkFirst; }
inline bool IsLiteral(DecodingEntry entry) { return (entry & kEntryLiteral) != 0; }

#if defined(__GNUC__)
#define QRX_ALWAYS_INLINE inline __attribute__((always_inline))
#define QRX_LIKELY(x) __builtin_expect(!!(x), 1)
#define QRX_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define QRX_ALWAYS_INLINE inline
#define QRX_LIKELY(x) (x)
#define QRX_UNLIKELY(x) (x)
#endif

// The low `count` bits of `bits` (count below 64): one instruction with BMI2,
// written out because the compiler does not find it from the mask, and its
// intrinsic cannot be inlined into code built for the baseline.
template <bool kBmi2>
QRX_ALWAYS_INLINE std::uint64_t LowBits(std::uint64_t bits, unsigned count) {
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (kBmi2) {
    std::uint64_t low;
    asm("bzhi %2, %1, %0" : "=r"(low) : "r"(bits), "r"(std::uint64_t{count}));
    return low;
  }
#endif
  return bits & ((std::uint64_t{1} << count) - 1);
}

constexpr std::uint64_t kLiteralMask = (std::uint64_t{1} << kDecoderLiteralBits) - 1;
constexpr std::uint64_t kDistanceMask = (std::uint64_t{1} << kDecoderDistanceBits) - 1;

template <bool kBmi2>
QRX_ALWAYS_INLINE FastLoopOutcome FastLoopBody(FastLoopState& state, const FastLoopTables& tables) {
  // In registers: the input, the bit buffer, the output, the code count and the
  // tables. The limits are read where they are needed (the byte stores may
  // alias them, so they stay in memory): keeping them in registers too would
  // push the bit buffer out of one.
  const std::uint8_t* in = state.in;
  std::uint64_t bits = state.bits;
  // Only the low 6 bits of count are the number of bits in the buffer: entries
  // are subtracted whole, so the bits above hold borrows and literal flags.
  std::uint32_t count = state.count;
  std::uint8_t* out = state.out;
  std::uint32_t codesLeft = state.codesLeft;
  const DecodingEntry* const literals = tables.literals;
  const DecodingEntry* const distances = tables.distances;
  FastLoopOutcome outcome = FastLoopOutcome::kLeft;
  // Whether another pass may start.
  const auto canPass = [&] {
    return in <= state.inLimit && out <= state.outLimit && codesLeft >= kMaxCodesPerPass;
  };
  // Refill: take whole bytes up to 56..63 bits; the bits above count repeat the
  // next input bytes, so the next refill may OR them in again.
  const auto refill = [&] {
    bits |= Load64(in) << (count & 63);
    in += 7 - ((count >> 3) & 7);
    count |= 56;
  };
  // Takes an entry's own bits (its low 6 bits; the shift ignores the rest).
  const auto consumeEntry = [&](DecodingEntry e) {
    bits >>= (e & 63);
    count -= e;
  };
  // Each pass starts refilled, with the entry of its first code looked up.
  if (!canPass()) goto done;
  refill();
  DecodingEntry entry;  // declared without a value: the goto above passes it
  entry = literals[bits & kLiteralMask];
  for (;;) {
    if (IsLiteral(entry)) {
      // One literal per pass: a single literal test in the loop is one branch
      // for the predictor to learn, which pays more than saving refills (it
      // decodes faster than two or three literals per refill, each tested
      // apart). 11 bits of the 56 go, leaving the next lookup's.
      consumeEntry(entry);
      *out++ = static_cast<std::uint8_t>(EntryValue(entry));
      entry = literals[bits & kLiteralMask];
      --codesLeft;
      if (QRX_UNLIKELY(!canPass())) break;
      refill();
      continue;
    }
    unsigned op = EntryOp(entry);
    if (QRX_UNLIKELY(op > kMaxFastLengthExtraBits)) {
      // Not a length of at most 258: a link, a literal, the end, invalid, or a
      // Deflate64 length with 16 extra bits (left to the careful path).
      while (IsLink(op)) {
        consumeEntry(entry);
        entry = literals[EntryValue(entry) + LowBits<kBmi2>(bits, op - kOpLiteral)];
        op = EntryOp(entry);
      }
      if (op == kOpLiteral) {
        --codesLeft;
        consumeEntry(entry);
        *out++ = static_cast<std::uint8_t>(EntryValue(entry));
        if (!canPass()) break;
        refill();
        entry = literals[bits & kLiteralMask];
        continue;
      }
      if (op > kOpMaxExtraBits) {
        --codesLeft;
        consumeEntry(entry);
        outcome = op == kOpEndOfBlock ? FastLoopOutcome::kEndOfBlock : FastLoopOutcome::kBadData;
        break;
      }
      if (op > kMaxFastLengthExtraBits) break;  // the careful path takes this code
    }
    --codesLeft;
    // A length takes at most 15 + 5 bits and a distance 15 + 14, so both fit in
    // the 56. The entry's bits count the extra bits too (decoding_table.h): one
    // shift takes the code with them, and they are the top op of those bits.
    std::uint64_t taken = bits;
    consumeEntry(entry);
    const std::size_t length = EntryValue(entry) + LowBits<kBmi2>(taken >> (EntryBits(entry) - op), op);

    entry = distances[bits & kDistanceMask];
    op = EntryOp(entry);
    if (QRX_UNLIKELY(op > kOpMaxExtraBits)) {  // a link or invalid
      while (IsLink(op)) {
        consumeEntry(entry);
        entry = distances[EntryValue(entry) + LowBits<kBmi2>(bits, op - kOpLiteral)];
        op = EntryOp(entry);
      }
      if (op > kOpMaxExtraBits) {
        outcome = FastLoopOutcome::kBadData;
        break;
      }
    }
    taken = bits;
    consumeEntry(entry);
    const std::size_t distance = EntryValue(entry) + LowBits<kBmi2>(taken >> (EntryBits(entry) - op), op);

    if (QRX_UNLIKELY(distance > static_cast<std::size_t>(out - state.lowest))) {
      state.length = length;
      state.distance = distance;
      outcome = FastLoopOutcome::kNeedsCarefulCopy;
      break;
    }
    // The next code's entry is looked up while the copy runs: at most 49 bits
    // were taken since the refill, so the 11 it is indexed by are there already.
    entry = literals[bits & kLiteralMask];
    refill();
    CopyMatch(out, distance, length);
    out += length;
    if (QRX_UNLIKELY(!canPass())) break;
  }
done:
  state.in = in;
  state.bits = bits;
  state.count = count & 63;
  state.out = out;
  state.codesLeft = codesLeft;
  return outcome;
}

FastLoopOutcome FastLoopBaseline(FastLoopState& state, const FastLoopTables& tables) {
  return FastLoopBody<false>(state, tables);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("bmi2"))) FastLoopOutcome FastLoopBmi2(FastLoopState& state,
                                                             const FastLoopTables& tables) {
  return FastLoopBody<true>(state, tables);
}
#endif

}  // namespace

FastLoopOutcome RunFastLoop(FastLoopState& state, const FastLoopTables& tables) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (CpuHasBmi2()) return FastLoopBmi2(state, tables);
#endif
  return FastLoopBaseline(state, tables);
}

}  // namespace qrx
