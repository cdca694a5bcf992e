// The fallback protection: each byte XORed with the low 8 bits of
// (process id + index + a constant). Applying it twice restores the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

constexpr std::uint8_t kScrambleConstant = 0x4B;

inline void ScrambleBytes(void* buffer, std::size_t length, std::uint32_t processId) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] ^= static_cast<std::uint8_t>(processId + i + kScrambleConstant);
  }
}

}  // namespace qrx
