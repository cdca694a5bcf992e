// HMAC-SHA1 (RFC 2104). The key is absorbed once into the inner and outer
// hash states, so every message under the same key costs only its own blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/crypto/sha1.h"

namespace qrx {

struct HmacSha1Key {
  std::uint32_t inner[5];  // SHA-1 state after the block key XOR 0x36
  std::uint32_t outer[5];  // SHA-1 state after the block key XOR 0x5c
};

struct HmacSha1 {
  HmacSha1Key key;
  Sha1 inner;  // running hash of the message, continuing from key.inner
};

// A key longer than 64 bytes is hashed first, as RFC 2104 says.
void HmacSha1SetKey(HmacSha1Key& key, const std::uint8_t* keyBytes, std::size_t keyLength);
// Starts a message under `key` (copied into `mac`).
void HmacSha1Start(HmacSha1& mac, const HmacSha1Key& key);
void HmacSha1Update(HmacSha1& mac, const std::uint8_t* data, std::size_t length);
// Writes the 20-byte code; `mac` must be started again before further use.
void HmacSha1Finish(HmacSha1& mac, std::uint8_t code[kSha1DigestBytes]);

}  // namespace qrx
