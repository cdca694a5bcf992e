#include "engine/crypto/traditional_cipher.h"

namespace qrx {
namespace {

// CRC-32 of the ZIP polynomial (reflected 0xEDB88320), one byte at a time, on
// a running value without the final inversion.
struct CrcTable {
  std::uint32_t entry[256];
  CrcTable() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[n] = c;
    }
  }
};

inline std::uint32_t CrcByte(std::uint32_t crc, std::uint8_t b) {
  static const CrcTable table;
  return table.entry[(crc ^ b) & 0xff] ^ (crc >> 8);
}

}  // namespace

void InitKeys(TraditionalKeys& keys, const std::uint8_t* password, std::size_t length) {
  keys.key[0] = 0x12345678;
  keys.key[1] = 0x23456789;
  keys.key[2] = 0x34567890;
  for (std::size_t i = 0; i < length; ++i) UpdateKeys(keys, password[i]);
}

void UpdateKeys(TraditionalKeys& keys, std::uint8_t plainByte) {
  keys.key[0] = CrcByte(keys.key[0], plainByte);
  keys.key[1] = (keys.key[1] + (keys.key[0] & 0xff)) * 134775813u + 1;
  keys.key[2] = CrcByte(keys.key[2], static_cast<std::uint8_t>(keys.key[1] >> 24));
}

std::uint8_t DecryptByte(const TraditionalKeys& keys) {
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
