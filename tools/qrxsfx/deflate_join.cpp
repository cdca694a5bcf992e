// Reads a raw Deflate stream block by block (RFC 1951) without producing its
// data: only the block headers, code tables and symbols are decoded, far
// enough to know where each block starts and where the stream ends.
#include "qrxsfx/deflate_join.h"

#include <algorithm>
#include <array>

namespace qrxsfx {
namespace {

constexpr unsigned kMaxCodeLength = 15;
constexpr std::size_t kStoredBlockMax = 65535;

// Bits are taken least significant first, as Deflate packs them.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size), bitEnd_(std::uint64_t{size} * 8) {}

  std::uint64_t Position() const { return position_; }

  // Up to 24 bits from the current position, zero beyond the end; moves nothing.
  std::uint32_t Peek(unsigned count) const {
    std::uint32_t word = 0;
    const std::size_t first = static_cast<std::size_t>(position_ >> 3);
    for (std::size_t i = 0; i < 4 && first + i < size_; ++i) word |= std::uint32_t{data_[first + i]} << (8 * i);
    return (word >> (position_ & 7)) & ((1u << count) - 1);
  }

  bool Skip(std::uint64_t count) {
    if (count > bitEnd_ - position_) return false;
    position_ += count;
    return true;
  }

  bool Take(unsigned count, std::uint32_t& value) {
    value = Peek(count);
    return Skip(count);
  }

  void AlignToByte() { position_ = std::min((position_ + 7) & ~std::uint64_t{7}, bitEnd_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t bitEnd_;
  std::uint64_t position_ = 0;
};

// A canonical Huffman code given by its code lengths: how many codes have each
// length, and the symbols ordered by (length, symbol value).
class CanonicalCode {
 public:
  // False for an over-subscribed set of lengths. Incomplete sets are accepted
  // (a code of one symbol, or no symbol at all, is valid Deflate).
  bool Build(const std::uint8_t* lengths, std::size_t count) {
    counts_.fill(0);
    for (std::size_t i = 0; i < count; ++i) ++counts_[lengths[i]];
    counts_[0] = 0;
    int left = 1;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      left = 2 * left - counts_[length];
      if (left < 0) return false;
    }
    std::array<std::uint16_t, kMaxCodeLength + 2> next{};
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) next[length + 1] = next[length] + counts_[length];
    for (std::size_t symbol = 0; symbol < count; ++symbol) {
      if (lengths[symbol] != 0) symbols_[next[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }
    return true;
  }

  // Decodes one symbol: code bits arrive most significant first. -1 when the
  // bits form no code or the stream ends inside one.
  int Decode(BitReader& in) const {
    const std::uint32_t bits = in.Peek(kMaxCodeLength);
    int code = 0, first = 0, index = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      code |= static_cast<int>((bits >> (length - 1)) & 1);
      const int count = counts_[length];
      if (code - first < count) return in.Skip(length) ? symbols_[index + code - first] : -1;
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  std::array<std::uint16_t, kMaxCodeLength + 1> counts_{};
  std::array<std::uint16_t, 288> symbols_{};
};

unsigned LengthExtraBits(int code) { return (code < 8 || code == 28) ? 0 : static_cast<unsigned>(code - 4) / 4; }
unsigned DistanceExtraBits(int code) { return code < 4 ? 0 : static_cast<unsigned>(code - 2) / 2; }

// Symbols up to and including the end-of-block code.
bool SkipCompressedData(BitReader& in, const CanonicalCode& literals, const CanonicalCode& distances) {
  for (;;) {
    int symbol = literals.Decode(in);
    if (symbol < 0) return false;
    if (symbol < 256) continue;
    if (symbol == 256) return true;
    symbol -= 257;
    if (symbol >= 29 || !in.Skip(LengthExtraBits(symbol))) return false;
    const int distance = distances.Decode(in);
    if (distance < 0 || distance >= 30 || !in.Skip(DistanceExtraBits(distance))) return false;
  }
}

bool SkipFixedBlock(BitReader& in) {
  static const auto kCodes = [] {
    std::array<std::uint8_t, 288 + 30> lengths{};
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (int i = 0; i < 30; ++i) lengths[288 + i] = 5;
    std::pair<CanonicalCode, CanonicalCode> codes;
    codes.first.Build(lengths.data(), 288);
    codes.second.Build(lengths.data() + 288, 30);
    return codes;
  }();
  return SkipCompressedData(in, kCodes.first, kCodes.second);
}

bool SkipDynamicBlock(BitReader& in) {
  std::uint32_t hlit, hdist, hclen;
  if (!in.Take(5, hlit) || !in.Take(5, hdist) || !in.Take(4, hclen)) return false;
  const std::size_t literalCount = hlit + 257, distanceCount = hdist + 1;
  static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::array<std::uint8_t, 19> lengthLengths{};
  for (std::uint32_t i = 0; i < hclen + 4; ++i) {
    std::uint32_t value;
    if (!in.Take(3, value)) return false;
    lengthLengths[kOrder[i]] = static_cast<std::uint8_t>(value);
  }
  CanonicalCode lengthCode;
  if (!lengthCode.Build(lengthLengths.data(), lengthLengths.size())) return false;

  std::array<std::uint8_t, 288 + 32> lengths{};
  const std::size_t total = literalCount + distanceCount;
  for (std::size_t n = 0; n < total;) {
    const int symbol = lengthCode.Decode(in);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[n++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint32_t repeat;
    std::uint8_t value = 0;
    if (symbol == 16) {
      if (n == 0 || !in.Take(2, repeat)) return false;
      value = lengths[n - 1];
      repeat += 3;
    } else if (symbol == 17) {
      if (!in.Take(3, repeat)) return false;
      repeat += 3;
    } else {
      if (!in.Take(7, repeat)) return false;
      repeat += 11;
    }
    if (repeat > total - n) return false;
    std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(n), repeat, value);
    n += repeat;
  }
  CanonicalCode literals, distances;
  if (!literals.Build(lengths.data(), literalCount) ||
      !distances.Build(lengths.data() + literalCount, distanceCount)) {
    return false;
  }
  return SkipCompressedData(in, literals, distances);
}

bool SkipStoredBlock(BitReader& in) {
  in.AlignToByte();
  std::uint32_t length, complement;
  if (!in.Take(16, length) || !in.Take(16, complement) || (length ^ 0xFFFF) != complement) return false;
  return in.Skip(std::uint64_t{length} * 8);
}

}  // namespace

bool MakeJoinable(std::vector<std::uint8_t>& stream) {
  BitReader in(stream.data(), stream.size());
  std::uint64_t finalHeader = 0;
  for (;;) {
    const std::uint64_t header = in.Position();
    std::uint32_t isFinal, type;  // BFINAL: 1 bit, BTYPE: 2 bits
    if (!in.Take(1, isFinal) || !in.Take(2, type)) return false;
    const bool read = type == 0 ? SkipStoredBlock(in) : type == 1 ? SkipFixedBlock(in)
                    : type == 2 ? SkipDynamicBlock(in) : false;
    if (!read) return false;
    if (isFinal) {
      finalHeader = header;
      break;
    }
  }
  const std::uint64_t end = in.Position();
  stream[finalHeader >> 3] &= static_cast<std::uint8_t>(~(1u << (finalHeader & 7)));
  // An empty stored block: its 3 header bits (all zero) start at `end`, its
  // length fields at the next byte boundary.
  stream.resize(static_cast<std::size_t>((end + 3 + 7) / 8), 0);
  if (end & 7) stream[end >> 3] &= static_cast<std::uint8_t>((1u << (end & 7)) - 1);
  for (std::uint8_t byte : {0x00, 0x00, 0xFF, 0xFF}) stream.push_back(byte);
  return true;
}

void AppendStoredBlocks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  while (size > 0) {
    const std::size_t n = std::min(size, kStoredBlockMax);
    // BFINAL 0, BTYPE 00 and the padding to the byte boundary: one zero byte.
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), data, data + n);
    data += n;
    size -= n;
  }
}

std::size_t StoredBlocksSize(std::size_t size) { return size + 5 * ((size + kStoredBlockMax - 1) / kStoredBlockMax); }

}  // namespace qrxsfx
