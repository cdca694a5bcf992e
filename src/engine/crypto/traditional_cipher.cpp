/*
 * Decrypts with a byte-wise stream cipher whose three keys advance with each plain byte, so data
 * must be passed in order from the first byte, with none skipped.
 */
#include "engine/crypto/traditional_cipher.h"

#include "foundation/crc32.h"

namespace qrx {

void InitKeys(TraditionalKeys& keys, const std::uint8_t* password, std::size_t length) {
  keys.key[0] = 0x12345678;
  keys.key[1] = 0x23456789;
  keys.key[2] = 0x34567890;
  for (std::size_t i = 0; i < length; ++i) UpdateKeys(keys, password[i]);
}

// The order matters: each key takes in the new value of the one before it.
void UpdateKeys(TraditionalKeys& keys, std::uint8_t plainByte) {
  keys.key[0] = Crc32Byte(keys.key[0], plainByte);
  keys.key[1] = (keys.key[1] + (keys.key[0] & 0xff)) * 134775813u + 1;
  keys.key[2] = Crc32Byte(keys.key[2], static_cast<std::uint8_t>(keys.key[1] >> 24));
}

std::uint8_t DecryptByte(const TraditionalKeys& keys) {
  // With 16 bits the product below still fits 32 bits.
  const std::uint32_t temp = (keys.key[2] | 2) & 0xffff;
  return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

void TraditionalDecrypt(TraditionalKeys& keys, std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t plain = static_cast<std::uint8_t>(bytes[i] ^ DecryptByte(keys));
    UpdateKeys(keys, plain);
    bytes[i] = plain;
  }
}

}  // namespace qrx
