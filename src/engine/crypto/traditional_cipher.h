// The traditional PKWARE stream cipher of the ZIP APPNOTE (section 6.1):
// three 32-bit keys stirred by CRC-32 and a linear congruential step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

struct TraditionalKeys {
  std::uint32_t key[3];
};

// Starts from the APPNOTE constants and feeds in every password byte.
void InitKeys(TraditionalKeys& keys, const std::uint8_t* password, std::size_t length);
void UpdateKeys(TraditionalKeys& keys, std::uint8_t plainByte);
// The next key-stream byte, from the third key.
std::uint8_t DecryptByte(const TraditionalKeys& keys);
// Decrypts `count` bytes in place, one after the other.
void TraditionalDecrypt(TraditionalKeys& keys, std::uint8_t* bytes, std::size_t count);

}  // namespace qrx
