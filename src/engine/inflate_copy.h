// Match copies inside the decoder's window: whole-word moves that never touch a
// byte outside [dst, dst + length) or [src, src + length). Internal to inflate.cpp.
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
inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Copies length >= 3 bytes where the source does not overlap the destination or
// lies at least 8 bytes behind it, so each word read holds final bytes only.
inline void CopyWords(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) {
  if (length >= 8) {
    std::size_t i = 0;
    for (; i + 8 < length; i += 8) Store64(dst + i, Load64(src + i));
    Store64(dst + length - 8, Load64(src + length - 8));
  } else if (length >= 4) {
    Store32(dst, Load32(src));
    Store32(dst + length - 4, Load32(src + length - 4));
  } else {
    Store16(dst, Load16(src));
    dst[2] = src[2];
  }
}

// Bytes behind a match that CopyMatchFast may overwrite (and puts back).
constexpr std::size_t kCopySlack = 32;

// Copies length (3..258) bytes from distance (>= 1) bytes back in whole 8- and
// 16-byte moves, the first 32 (16) bytes without a length test. The moves may run
// up to 31 bytes past the end of the match; those bytes are saved first and put
// back after, so the buffer must have kCopySlack bytes there.
inline void CopyMatchFast(std::uint8_t* dst, std::size_t distance, std::size_t length) {
  const std::uint8_t* src = dst - distance;
  std::uint8_t saved[kCopySlack];
  std::memcpy(saved, dst + length, kCopySlack);
  if (distance >= 16) {
    // Each 16-byte read ends at or before the first byte not yet written.
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    for (std::size_t i = 32; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
  } else if (distance >= 8) {
    Store64(dst, Load64(src));
    Store64(dst + 8, Load64(src + 8));
    for (std::size_t i = 16; i < length; i += 8) Store64(dst + i, Load64(src + i));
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
    std::size_t i = 0;
    do {
      Store64(dst + i, pattern);
      pattern = (pattern >> down) | (pattern << up);
      i += 8;
    } while (i < length);
  }
  std::memcpy(dst + length, saved, kCopySlack);
}

}  // namespace qrx::inflate_copy
