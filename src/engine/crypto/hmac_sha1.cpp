/*
 * Computes HMAC-SHA1 from a key whose two padded blocks are compressed once in HmacSha1SetKey, so
 * that each message, taken through Start, Update and Finish in that order, resumes from the saved
 * states.
 */
#include "engine/crypto/hmac_sha1.h"

#include <cstring>

#include "foundation/wipe.h"

namespace qrx {

void HmacSha1SetKey(HmacSha1Key& key, const std::uint8_t* keyBytes, std::size_t keyLength) {
  std::uint8_t block[kSha1BlockBytes] = {};
  if (keyLength > kSha1BlockBytes) {
    Sha1 sha;
    Sha1Init(sha);
    Sha1Update(sha, keyBytes, keyLength);
    // The digest replaces a long key and fills the first 20 bytes; the rest of the block stays
    // zero as padding.
    Sha1Final(sha, block);
    WipeBytes(&sha, sizeof sha);
  } else if (keyLength > 0) {
    std::memcpy(block, keyBytes, keyLength);
  }
  const Sha1CompressFunction compress = Sha1Compress();
  for (auto& b : block) b ^= 0x36;
  std::memcpy(key.inner, kSha1InitialState, sizeof key.inner);
  compress(key.inner, block, 1);
  // Cancels the inner pad and applies the outer one in a single pass.
  for (auto& b : block) b ^= 0x36 ^ 0x5c;
  std::memcpy(key.outer, kSha1InitialState, sizeof key.outer);
  compress(key.outer, block, 1);
  WipeBytes(block, sizeof block);
}

void HmacSha1Start(HmacSha1& mac, const HmacSha1Key& key) {
  mac.key = key;
  Sha1Init(mac.inner);
  std::memcpy(mac.inner.state, key.inner, sizeof key.inner);
  // The key block is already in the state, so its 64 bytes must count towards the length SHA-1
  // appends at the end.
  mac.inner.totalBytes = kSha1BlockBytes;
}

void HmacSha1Update(HmacSha1& mac, const std::uint8_t* data, std::size_t length) {
  Sha1Update(mac.inner, data, length);
}

void HmacSha1Finish(HmacSha1& mac, std::uint8_t code[kSha1DigestBytes]) {
  std::uint8_t innerDigest[kSha1DigestBytes];
  Sha1Final(mac.inner, innerDigest);
  Sha1 outer;
  Sha1Init(outer);
  std::memcpy(outer.state, mac.key.outer, sizeof outer.state);
  outer.totalBytes = kSha1BlockBytes;
  Sha1Update(outer, innerDigest, sizeof innerDigest);
  Sha1Final(outer, code);
  WipeBytes(innerDigest, sizeof innerDigest);
  WipeBytes(&outer, sizeof outer);
}

}  // namespace qrx
