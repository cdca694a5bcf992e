// The fallback protection: each byte XORed with the low 8 bits of
// (key + index + a constant). Applying it twice restores the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

constexpr std::uint8_t kScrambleConstant = 0x4B;

// The key is the process id, which ties the bytes to this process. A block
// meant for another process (the cross-process scope) uses key 0, so that the
// receiving process can undo the scramble too.
inline std::uint32_t ScrambleKey(bool crossProcess, std::uint32_t processId) {
  return crossProcess ? 0 : processId;
}

inline void ScrambleBytes(void* buffer, std::size_t length, std::uint32_t key) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] ^= static_cast<std::uint8_t>(key + i + kScrambleConstant);
  }
}

}  // namespace qrx
