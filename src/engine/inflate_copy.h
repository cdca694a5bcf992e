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

// Copies length >= 3 bytes from distance bytes back in the same buffer, the
// source running into the bytes being written (RFC 1951 semantics).
inline void CopyBackward(std::uint8_t* dst, std::size_t distance, std::size_t length) {
  const std::uint8_t* src = dst - distance;
  if (distance >= 8) {
    CopyWords(dst, src, length);
    return;
  }
  if (distance == 1) {
    const std::uint64_t fill = 0x0101010101010101ull * src[0];
    if (length >= 8) {
      for (std::size_t i = 0; i + 8 < length; i += 8) Store64(dst + i, fill);
      Store64(dst + length - 8, fill);
    } else {
      for (std::size_t i = 0; i < length; ++i) dst[i] = src[0];
    }
    return;
  }
  if (length <= 16) {
    for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
    return;
  }
  // Eight bytes one by one, then words from a multiple of the period that is >= 8.
  for (std::size_t i = 0; i < 8; ++i) dst[i] = src[i];
  static constexpr std::uint8_t kStride[8] = {0, 8, 8, 9, 8, 10, 12, 14};
  const std::size_t stride = kStride[distance];
  std::size_t i = 8;
  for (; i + 8 < length; i += 8) Store64(dst + i, Load64(dst + i - stride));
  Store64(dst + length - 8, Load64(dst + length - 8 - stride));
}

}  // namespace qrx::inflate_copy
