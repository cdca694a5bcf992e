// Match copies in the decoder's output buffer (inflate_output.h): whole-word
// moves that may write past the match's end, into output not yet decoded, and
// never read a byte that is not final yet. Internal to the decoder.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qrx::inflate_copy {

static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian words");

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }
inline void Copy16(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, 16); }

// Bytes past a match's end that CopyMatch may write.
constexpr std::size_t kCopyOverrun = 61;

// Copies length (3..258) bytes from distance (>= 1) bytes back, as a byte-by-byte
// forward copy would, in 16- or 8-byte moves. The first 64 (16) bytes go without
// a length test (most matches are shorter, so the test after them is mostly
// right; 64 measured faster than 48 or 80 on text and source), and up to
// kCopyOverrun bytes behind the match are overwritten.
inline void CopyMatch(std::uint8_t* dst, std::size_t distance, std::size_t length) {
  const std::uint8_t* src = dst - distance;
  std::uint8_t* const end = dst + length;
  if (distance >= 16) {
    // Each 16-byte read ends at or before the first byte not yet written.
    Copy16(dst, src);
    Copy16(dst + 16, src + 16);
    Copy16(dst + 32, src + 32);
    Copy16(dst + 48, src + 48);
    for (dst += 64, src += 64; dst < end; dst += 16, src += 16) Copy16(dst, src);
  } else if (distance >= 8) {
    Store64(dst, Load64(src));
    Store64(dst + 8, Load64(src + 8));
    for (dst += 16, src += 16; dst < end; dst += 8, src += 8) Store64(dst, Load64(src));
  } else {
    // A period shorter than a word: build the first word from the period's bytes
    // (the load may see bytes not yet written; they are masked off), then each next
    // word by rotating it by 8 mod distance bytes.
    static constexpr std::uint8_t kShift[8] = {0, 0, 0, 2, 0, 3, 2, 1};  // 8 mod distance
    std::uint64_t pattern = Load64(src) & ((std::uint64_t{1} << (8 * distance)) - 1);
    for (unsigned width = 8 * static_cast<unsigned>(distance); width < 64; width *= 2) {
      pattern |= pattern << width;
    }
    const unsigned down = 8 * kShift[distance];
    const unsigned up = 8 * (static_cast<unsigned>(distance) - kShift[distance]);
    do {
      Store64(dst, pattern);
      pattern = (pattern >> down) | (pattern << up);
      dst += 8;
    } while (dst < end);
  }
}

}  // namespace qrx::inflate_copy
