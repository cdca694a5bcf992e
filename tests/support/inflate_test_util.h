// Shared helpers of the decoder tests: raw Deflate streams made by zlib, a tiny
// LSB-first bit writer for hand-made streams, and decoding through the memory host.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/decoding_table.h"
#include "engine/inflate.h"
#include "engine/inflate_memory.h"

namespace qrx {

// Results print as their numbers in failure messages.
inline void PrintTo(InflateResult result, std::ostream* os) { *os << static_cast<int>(result); }
inline void PrintTo(TableResult result, std::ostream* os) { *os << static_cast<int>(result); }

}  // namespace qrx

namespace qrx::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ZlibRawDeflate(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY,
                            int windowBits = 15, int memLevel = 8) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -windowBits, memLevel, strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  Bytes out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bits are appended least-significant first, as RFC 1951 packs them.
class BitWriter {
 public:
  void Put(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) PutBit((value >> i) & 1);
  }
  // Huffman codes go most-significant bit first.
  void PutCode(std::uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) PutBit((code >> i) & 1);
  }
  void AlignToByte() {
    while (bitCount_ != 0) PutBit(0);
  }
  void PutByte(std::uint8_t byte) { Put(byte, 8); }
  // The fixed literal/length code of RFC 1951, 3.2.6.
  void PutFixedSymbol(unsigned symbol) {
    if (symbol < 144) PutCode(0x30 + symbol, 8);
    else if (symbol < 256) PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280) PutCode(symbol - 256, 7);
    else PutCode(0xC0 + symbol - 280, 8);
  }
  Bytes Finish() {
    AlignToByte();
    return bytes_;
  }

 private:
  void PutBit(unsigned bit) {
    if (bitCount_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(bit << bitCount_);
    bitCount_ = (bitCount_ + 1) & 7;
  }
  Bytes bytes_;
  unsigned bitCount_ = 0;
};

struct Decoded {
  InflateResult result;
  Bytes output;
};

inline Decoded Decode(const Bytes& stream, bool isDeflate64 = false, std::size_t pieceSize = 0) {
  MemoryInflateHost host(stream.data(), stream.size(), pieceSize);
  const InflateResult result = Inflate(host, isDeflate64);
  return {result, host.output};
}

// Reproducible data of several kinds: text-like, runs, random, a mix.
inline Bytes TextLike(std::size_t size, unsigned seed) {
  static const char* kWords[] = {"the ", "window ", "of ", "inflate ", "decoder ", "block ",
                                 "Huffman ", "\n", "code ", "length ", "distance ", "42 ",
                                 "archive ", "member ", ", ", ". "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const char* w = kWords[rng() % 16];
    while (*w && out.size() < size) out.push_back(static_cast<std::uint8_t>(*w++));
  }
  return out;
}

inline Bytes Random(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

}  // namespace qrx::test
