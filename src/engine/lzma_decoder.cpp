// LZMA decoder: a binary range decoder with adaptive 11-bit probabilities,
// the twelve-state machine over literals, matches and the four repeated
// distances, and a dictionary that is also the output buffer.
//
// The dictionary starts small and doubles (while it has not wrapped) up to
// min(max(dictionary size, 1 MiB), declared size), so a header's claim costs
// nothing until the stream really produces that much output. Once full it is
// circular. Input goes through a staging buffer that always holds a symbol's
// worth of bytes ahead of the reader (zeros past the end of the input), so
// that taking a byte needs no test. The hot state (range, code, input pointer,
// output position) lives in locals of Run(); everything else is in the decoder
// object.
#include "engine/lzma_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace qrx {
namespace {

#define QRX_LZMA_INLINE inline __attribute__((always_inline))

using Prob = std::uint16_t;
constexpr unsigned kProbBits = 11;
constexpr Prob kProbInit = 1u << (kProbBits - 1);
constexpr unsigned kMoveBits = 5;
constexpr std::uint32_t kTopValue = 1u << 24;

constexpr unsigned kStates = 12;
constexpr unsigned kLiteralStates = 7;  // states below this follow a literal
constexpr unsigned kPosStatesMax = 16;  // pb <= 4
constexpr unsigned kMatchMinLength = 2;
constexpr unsigned kEndPosModelIndex = 14;
constexpr unsigned kFullDistances = 128;
constexpr unsigned kAlignBits = 4;
constexpr unsigned kLiteralCoderSize = 0x300;
constexpr std::uint32_t kMinDictionary = 4096;
constexpr std::uint32_t kEndMarkerDistance = 0xFFFFFFFF;
constexpr std::size_t kZipHeaderBytes = 4;     // encoder version, properties size
constexpr std::size_t kPropertiesBytes = 5;
constexpr std::size_t kMinBuffer = 1u << 20;   // fewer, larger flushes for small dictionaries
constexpr std::size_t kFirstCapacity = 1u << 20;
// A symbol takes at most 48 range-coder bytes (a match with the longest
// distance), the end check one more.
constexpr std::size_t kLookahead = 64;
constexpr std::size_t kStageBytes = 4096;

struct LengthModel {
  Prob choice, choice2;
  Prob low[kPosStatesMax][8], mid[kPosStatesMax][8], high[256];
};

struct Model {
  Prob isMatch[kStates][kPosStatesMax];
  Prob isRep[kStates], isRepG0[kStates], isRepG1[kStates], isRepG2[kStates];
  Prob isRep0Long[kStates][kPosStatesMax];
  Prob posSlot[4][64];
  Prob posSpecial[1 + kFullDistances - kEndPosModelIndex];
  Prob align[1u << kAlignBits];
  LengthModel length, repLength;
};

// The member's input, staged. Refill() keeps the unread bytes and tops the
// stage up from the host's pieces; reading may go on without it up to
// RefillAt(), kLookahead bytes before the end of what is staged.
class StagedInput {
 public:
  explicit StagedInput(InflateHost& host) : host_(host) {}

  const std::uint8_t* Start() { return Refill(stage_); }
  const std::uint8_t* Refill(const std::uint8_t* next);
  const std::uint8_t* RefillAt() const { return refillAt_; }
  // A byte was wanted past the end of the input (zeros stood in).
  bool Truncated(const std::uint8_t* next) const { return truncated_ || (ended_ && next > stage_ + filled_); }
  // Hands the unread bytes of the host's last piece back.
  void GiveBack(const std::uint8_t* next);

 private:
  InflateHost& host_;
  const std::uint8_t* pieceStart_ = nullptr;  // the host's current piece, taken up to piece_
  const std::uint8_t* piece_ = nullptr;
  const std::uint8_t* pieceEnd_ = nullptr;
  std::size_t filled_ = 0;  // input bytes in the stage; zeros follow them
  bool ended_ = false, truncated_ = false;
  const std::uint8_t* refillAt_ = stage_;
  std::uint8_t stage_[kStageBytes + kLookahead];
};

const std::uint8_t* StagedInput::Refill(const std::uint8_t* next) {
  const std::uint8_t* staged = stage_ + filled_;
  if (next > staged) {
    truncated_ = true;
    next = staged;
  }
  filled_ = static_cast<std::size_t>(staged - next);
  std::memmove(stage_, next, filled_);
  while (filled_ < kStageBytes && !ended_) {
    if (piece_ == pieceEnd_) {
      if (!host_.NextInput(&pieceStart_, &pieceEnd_)) {
        ended_ = true;
        pieceStart_ = piece_ = pieceEnd_ = nullptr;
        break;
      }
      piece_ = pieceStart_;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(pieceEnd_ - piece_), kStageBytes - filled_);
    std::memcpy(stage_ + filled_, piece_, n);
    piece_ += n;
    filled_ += n;
  }
  std::memset(stage_ + filled_, 0, sizeof stage_ - filled_);
  refillAt_ = stage_ + (ended_ ? kStageBytes : filled_ - kLookahead);
  return stage_;
}

void StagedInput::GiveBack(const std::uint8_t* next) {
  if (pieceStart_ == nullptr) return;
  const std::uint8_t* staged = stage_ + filled_;
  const std::size_t unread = next < staged ? static_cast<std::size_t>(staged - next) : 0;
  host_.GiveBackInput(piece_ - std::min(unread, static_cast<std::size_t>(piece_ - pieceStart_)));
}

// Kept in locals by the compiler: nothing takes its address outside inlined code.
struct RangeDecoder {
  std::uint32_t range = 0xFFFFFFFF;
  std::uint32_t code = 0;
  const std::uint8_t* next = nullptr;

  QRX_LZMA_INLINE void Normalize() {
    if (range < kTopValue) {
      range <<= 8;
      code = (code << 8) | *next++;
    }
  }
  QRX_LZMA_INLINE unsigned Bit(Prob& p) {
    Normalize();
    const std::uint32_t bound = (range >> kProbBits) * p;
    if (code < bound) {
      range = bound;
      p = static_cast<Prob>(p + (((1u << kProbBits) - p) >> kMoveBits));
      return 0;
    }
    range -= bound;
    code -= bound;
    p = static_cast<Prob>(p - (p >> kMoveBits));
    return 1;
  }
  QRX_LZMA_INLINE std::uint32_t Direct(unsigned bits) {
    std::uint32_t result = 0;
    for (unsigned i = 0; i < bits; ++i) {
      Normalize();
      range >>= 1;
      code -= range;
      const std::uint32_t mask = 0u - (code >> 31);  // all ones when the bit is 0
      code += range & mask;
      result = (result << 1) + (mask + 1);
    }
    return result;
  }
};

// Bit sources for the symbol decoders below: the decoding loop's inlines the
// range decoder; the end-marker check, run once per member, calls it.
struct InlineBits {
  RangeDecoder& rc;
  QRX_LZMA_INLINE unsigned Bit(Prob& p) { return rc.Bit(p); }
  QRX_LZMA_INLINE std::uint32_t Direct(unsigned bits) { return rc.Direct(bits); }
};

struct CalledBits {
  RangeDecoder& rc;
  __attribute__((noinline)) unsigned Bit(Prob& p) { return rc.Bit(p); }
  __attribute__((noinline)) std::uint32_t Direct(unsigned bits) { return rc.Direct(bits); }
};

template <typename Bits>
QRX_LZMA_INLINE unsigned Tree(Bits& b, Prob* probs, unsigned bits) {
  unsigned m = 1;
  for (unsigned i = 0; i < bits; ++i) m = (m << 1) | b.Bit(probs[m]);
  return m - (1u << bits);
}

template <typename Bits>
QRX_LZMA_INLINE unsigned ReverseTree(Bits& b, Prob* probs, unsigned bits) {
  unsigned m = 1, symbol = 0;
  for (unsigned i = 0; i < bits; ++i) {
    const unsigned bit = b.Bit(probs[m]);
    m = (m << 1) | bit;
    symbol |= bit << i;
  }
  return symbol;
}

// Each decoder picks its tree first and runs one tree loop, so that the
// inlined bit decoding appears once for all its trees.
template <typename Bits>
QRX_LZMA_INLINE unsigned Length(Bits& b, LengthModel& m, unsigned posState) {
  Prob* probs = m.low[posState];
  unsigned bits = 3, base = 0;
  if (b.Bit(m.choice)) {
    if (!b.Bit(m.choice2)) {
      probs = m.mid[posState];
      base = 8;
    } else {
      probs = m.high;
      bits = 8;
      base = 16;
    }
  }
  return base + Tree(b, probs, bits);
}

// `length` counts from 0 (the match length minus 2).
template <typename Bits>
QRX_LZMA_INLINE std::uint32_t Distance(Bits& b, Model& m, unsigned length) {
  const unsigned slot = Tree(b, m.posSlot[std::min(length, 3u)], 6);
  if (slot < 4) return slot;
  const unsigned direct = (slot >> 1) - 1;
  std::uint32_t distance = (2 | (slot & 1)) << direct;
  Prob* probs = m.align;
  unsigned bits = kAlignBits;
  if (slot < kEndPosModelIndex) {
    probs = m.posSpecial + distance - slot;
    bits = direct;
  } else {
    distance += b.Direct(direct - kAlignBits) << kAlignBits;
  }
  return distance + ReverseTree(b, probs, bits);
}

inline unsigned AfterLiteral(unsigned state) { return state < 4 ? 0 : state < 10 ? state - 3 : state - 6; }

class LzmaDecoder {
 public:
  LzmaDecoder(InflateHost& host, std::uint64_t declaredSize, bool endMarker)
      : host_(host), declared_(declaredSize), endMarker_(endMarker), input_(host) {}

  InflateResult Decode() {
    const InflateResult result = Run();
    input_.GiveBack(rc_.next);
    return result;
  }

 private:
  InflateResult Run();
  bool ReadHeader();
  bool Grow();
  bool FinalSymbolIsMarker();

  InflateHost& host_;
  const std::uint64_t declared_;
  const bool endMarker_;
  StagedInput input_;
  RangeDecoder rc_;
  Model model_;
  std::unique_ptr<Prob[]> literals_;
  unsigned lc_ = 0, lpMask_ = 0, pbMask_ = 0;
  std::uint32_t dictionarySize_ = 0;
  // Output: buffer_[0, capacity_) holds the latest bytes, of which those
  // before flushed_ went to FlushOutput; sinceCheck_ counts the bytes flushed
  // since the last progress report.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0, limit_ = 0, flushed_ = 0, sinceCheck_ = 0;
  unsigned state_ = 0;
};

bool LzmaDecoder::ReadHeader() {
  const std::uint8_t* header = rc_.next = input_.Start();
  rc_.next += kZipHeaderBytes + kPropertiesBytes;
  const unsigned propertiesSize = header[2] | (header[3] << 8);
  unsigned properties = header[4];
  if (propertiesSize != kPropertiesBytes || properties >= 9 * 5 * 5) return false;
  lc_ = properties % 9;
  properties /= 9;
  lpMask_ = (1u << (properties % 5)) - 1;
  pbMask_ = (1u << (properties / 5)) - 1;
  dictionarySize_ = std::max(kMinDictionary, static_cast<std::uint32_t>(header[5] | (header[6] << 8) |
                                                                        (header[7] << 16) |
                                                                        (static_cast<std::uint32_t>(header[8]) << 24)));
  // The range coder's first byte is always 0; the next four start the code.
  if (*rc_.next++ != 0) return false;
  for (int i = 0; i < 4; ++i) rc_.code = (rc_.code << 8) | *rc_.next++;
  return !input_.Truncated(rc_.next);
}

bool LzmaDecoder::Grow() {
  const std::size_t capacity = capacity_ == 0 ? std::min(limit_, kFirstCapacity) : std::min(limit_, 2 * capacity_);
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[capacity]);
  if (!grown) return false;
  if (capacity_ != 0) std::memcpy(grown.get(), buffer_.get(), capacity_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
  return true;
}

bool LzmaDecoder::FinalSymbolIsMarker() {
  rc_.next = input_.Refill(rc_.next);
  CalledBits b{rc_};
  const unsigned posState = static_cast<unsigned>(declared_) & pbMask_;
  if (!b.Bit(model_.isMatch[state_][posState]) || b.Bit(model_.isRep[state_])) return false;
  const unsigned length = Length(b, model_.length, posState);
  return Distance(b, model_, length) == kEndMarkerDistance;
}

InflateResult LzmaDecoder::Run() {
  if (!ReadHeader()) return InflateResult::kBadData;
  std::fill_n(reinterpret_cast<Prob*>(&model_), sizeof model_ / sizeof(Prob), kProbInit);
  const std::size_t literalProbs = std::size_t{kLiteralCoderSize} << (lc_ + __builtin_popcount(lpMask_));
  literals_.reset(new (std::nothrow) Prob[literalProbs]);
  if (!literals_) return InflateResult::kNoMemory;
  std::fill_n(literals_.get(), literalProbs, kProbInit);
  limit_ = static_cast<std::size_t>(std::min<std::uint64_t>(declared_, std::max<std::uint64_t>(dictionarySize_, kMinBuffer)));
  if (limit_ > 0 && !Grow()) return InflateResult::kNoMemory;

  RangeDecoder rc = rc_;
  const std::uint8_t* refillAt = input_.RefillAt();
  InflateHost& host = host_;
  InlineBits bits{rc};
  Model& m = model_;
  Prob* const literals = literals_.get();
  std::uint8_t* buffer = buffer_.get();
  std::size_t capacity = capacity_;
  std::uint64_t base = 0;   // output bytes before buffer[0]: non-zero once it wrapped
  std::size_t pos = 0;      // next byte of buffer to write
  std::size_t pending = 0;  // bytes of the last match still to copy
  unsigned state = 0;
  std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  const unsigned lc = lc_, lpMask = lpMask_, pbMask = pbMask_;
  const std::uint32_t dictionarySize = dictionarySize_;
  // Where a distance's byte lies in the buffer; valid for distances the
  // stream may use (below the output so far and the buffer's capacity).
  auto source = [&](std::size_t distance) {
    return pos > distance ? pos - distance - 1 : pos + capacity - distance - 1;
  };
  InflateResult result = InflateResult::kBadData;

  for (;;) {
    // The loop below stops at the end of the buffer, of the next piece to
    // flush, and of the declared size.
    const std::size_t stop = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::min(capacity, flushed_ + kLzmaPieceBytes), pos + (declared_ - base - pos)));
    auto copy = [&](std::size_t length) {  // rep0's bytes up to stop; returns the rest
      const std::size_t n = std::min(length, stop - pos);
      std::size_t from = source(rep0);
      std::uint8_t* to = buffer + pos;
      if (from < pos) {
        if (pos - from >= n) {
          std::memcpy(to, buffer + from, n);
        } else {
          for (std::size_t i = 0; i < n; ++i) to[i] = buffer[from + i];  // repeats its own output
        }
      } else {
        for (std::size_t i = 0; i < n; ++i) {
          to[i] = buffer[from];
          if (++from == capacity) from = 0;
        }
      }
      pos += n;
      return length - n;
    };
    if (pending != 0) pending = copy(pending);
    bool bad = false;
    while (pos < stop && pending == 0) {
      if (rc.next >= refillAt) {
        rc.next = input_.Refill(rc.next);
        refillAt = input_.RefillAt();
      }
      const std::uint64_t at = base + pos;
      const unsigned posState = static_cast<unsigned>(at) & pbMask;
      if (!rc.Bit(m.isMatch[state][posState])) {
        const unsigned previous = pos > 0 ? buffer[pos - 1] : at > 0 ? buffer[capacity - 1] : 0;
        Prob* probs = literals + kLiteralCoderSize * (((static_cast<unsigned>(at) & lpMask) << lc) + (previous >> (8 - lc)));
        unsigned symbol = 1;
        if (state >= kLiteralStates) {
          unsigned matchByte = buffer[source(rep0)];
          do {
            const unsigned matchBit = (matchByte >> 7) & 1;
            matchByte <<= 1;
            const unsigned bit = rc.Bit(probs[0x100 + (matchBit << 8) + symbol]);
            symbol = (symbol << 1) | bit;
            if (bit != matchBit) break;
          } while (symbol < 0x100);
        }
        while (symbol < 0x100) symbol = (symbol << 1) | rc.Bit(probs[symbol]);
        buffer[pos++] = static_cast<std::uint8_t>(symbol);
        state = AfterLiteral(state);
        continue;
      }
      const bool repeat = rc.Bit(m.isRep[state]);
      if (repeat) {
        if (at == 0) {
          bad = true;
          break;
        }
        if (!rc.Bit(m.isRepG0[state])) {
          if (!rc.Bit(m.isRep0Long[state][posState])) {  // one byte from rep0
            state = state < kLiteralStates ? 9 : 11;
            buffer[pos] = buffer[source(rep0)];
            ++pos;
            continue;
          }
        } else {
          std::uint32_t distance;
          if (!rc.Bit(m.isRepG1[state])) {
            distance = rep1;
          } else {
            if (!rc.Bit(m.isRepG2[state])) {
              distance = rep2;
            } else {
              distance = rep3;
              rep3 = rep2;
            }
            rep2 = rep1;
          }
          rep1 = rep0;
          rep0 = distance;
        }
      } else {
        rep3 = rep2;
        rep2 = rep1;
        rep1 = rep0;
      }
      unsigned length = Length(bits, repeat ? m.repLength : m.length, posState);
      if (repeat) {
        state = state < kLiteralStates ? 8 : 11;
      } else {
        state = state < kLiteralStates ? 7 : 10;
        rep0 = Distance(bits, m, length);
        // Also the end marker, which cannot come before the declared size.
        if (rep0 >= at || rep0 >= dictionarySize) {
          bad = true;
          break;
        }
      }
      length += kMatchMinLength;
      if (length > declared_ - at) {  // the output would outgrow the declared size
        bad = true;
        break;
      }
      pending = copy(length);
    }
    if (bad) break;
    const std::uint64_t done = base + pos;
    if (pos - flushed_ == kLzmaPieceBytes || pos == capacity || done == declared_) {
      host.FlushOutput(buffer + flushed_, pos - flushed_);
      sinceCheck_ += pos - flushed_;
      flushed_ = pos;
    }
    if (input_.Truncated(rc.next)) break;
    if (sinceCheck_ >= kLzmaPieceBytes || done == declared_) {
      sinceCheck_ = 0;
      host.OnProgress();
      host.OnPumpMessages();
      if (host.IsCancelRequested()) break;
    }
    if (done == declared_ && pending == 0) {
      rc_ = rc;
      state_ = state;
      // A stream that may carry its end marker shows it by a code that is not
      // yet 0; after the marker, or at the end of a stream without one, the
      // encoder's flush leaves the code at 0, read to its last byte.
      if ((endMarker_ || rc_.code != 0) && !FinalSymbolIsMarker()) return InflateResult::kBadData;
      rc_.Normalize();  // the flush's last byte, which must keep the code at 0
      return input_.Truncated(rc_.next) || rc_.code != 0 ? InflateResult::kBadData : InflateResult::kOk;
    }
    if (pos == capacity) {
      if (capacity < limit_ && base == 0) {
        if (!Grow()) {
          result = InflateResult::kNoMemory;
          break;
        }
        buffer = buffer_.get();
        capacity = capacity_;
      } else {
        base += capacity;
        pos = flushed_ = 0;
      }
    }
  }
  rc_ = rc;
  return result;
}

}  // namespace

InflateResult DecodeLzma(InflateHost& host, std::uint64_t declaredSize, bool endMarker) {
  std::unique_ptr<LzmaDecoder> decoder(new (std::nothrow) LzmaDecoder(host, declaredSize, endMarker));
  if (!decoder) return InflateResult::kNoMemory;
  return decoder->Decode();
}

}  // namespace qrx
