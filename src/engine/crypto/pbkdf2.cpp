/*
 * Stretches a password and a salt into a run of key bytes, 20 at a time. The password is absorbed
 * once into a pair of hash states, which every iteration copies instead of hashing the key again.
 * For each output block the first HMAC goes through the streaming code, and the rest call the
 * compression function directly on two blocks padded in advance.
 */
#include "engine/crypto/pbkdf2.h"

#include <cstring>

#include "engine/crypto/hmac_sha1.h"
#include "engine/crypto/sha1.h"
#include "foundation/wipe.h"

namespace qrx {
namespace {

// After U1, every U(j) = HMAC(P, U(j-1)) hashes exactly one 64-byte key block
// plus 20 bytes on both sides, so each side is one compression of a block
// whose padding (0x80, zeros, bit length 84 * 8) never changes.
void PreparePaddedBlock(std::uint8_t block[kSha1BlockBytes]) {
  std::memset(block, 0, kSha1BlockBytes);
  block[kSha1DigestBytes] = 0x80;
  // 84 * 8 is 672, or 0x02A0, so bytes 62 and 63 become 0x02 and 0xA0; the upper six length bytes
  // stay zero.
  constexpr std::uint32_t kBits = (kSha1BlockBytes + kSha1DigestBytes) * 8;
  block[62] = static_cast<std::uint8_t>(kBits >> 8);
  block[63] = static_cast<std::uint8_t>(kBits);
}

// Scratch shared by all output blocks. Only the first 20 bytes of each block may change; the
// padding behind them is written once and must survive.
struct IterationState {
  std::uint8_t innerBlock[kSha1BlockBytes];
  std::uint8_t outerBlock[kSha1BlockBytes];
  std::uint32_t state[5];
  std::uint32_t sum[5];
};

void DeriveBlock(const HmacSha1Key& key, const std::uint8_t* salt, std::size_t saltLength,
                 std::uint32_t iterations, std::uint32_t index, Sha1CompressFunction compress,
                 IterationState& s, std::uint8_t out[kSha1DigestBytes]) {
  // U1 = HMAC(P, S || INT(index)), INT being the 4-byte big-endian index.
  const std::uint8_t indexBytes[4] = {
      static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
      static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
  HmacSha1 mac;
  HmacSha1Start(mac, key);
  HmacSha1Update(mac, salt, saltLength);
  HmacSha1Update(mac, indexBytes, sizeof indexBytes);
  // The digest fills bytes 0 to 19 and leaves the padding alone, so U1 already stands as the next
  // inner message.
  HmacSha1Finish(mac, s.innerBlock);
  WipeBytes(&mac, sizeof mac);
  for (int w = 0; w < 5; ++w) {
    const std::uint8_t* p = s.innerBlock + 4 * w;
    s.sum[w] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | p[3];
  }
  // U1 is already in the sum, so 1000 iterations mean 999 passes here.
  for (std::uint32_t j = 1; j < iterations; ++j) {
    std::memcpy(s.state, key.inner, sizeof s.state);
    compress(s.state, s.innerBlock, 1);
    Sha1StoreDigest(s.state, s.outerBlock);
    std::memcpy(s.state, key.outer, sizeof s.state);
    compress(s.state, s.outerBlock, 1);
    Sha1StoreDigest(s.state, s.innerBlock);
    for (int w = 0; w < 5; ++w) s.sum[w] ^= s.state[w];
  }
  Sha1StoreDigest(s.sum, out);
}

}  // namespace

void Pbkdf2HmacSha1(const std::uint8_t* password, std::size_t passwordLength,
                    const std::uint8_t* salt, std::size_t saltLength, std::uint32_t iterations,
                    std::uint8_t* out, std::size_t outLength, Sha1CompressFunction compress) {
  HmacSha1Key key;
  HmacSha1SetKey(key, password, passwordLength);
  IterationState s;
  PreparePaddedBlock(s.innerBlock);
  PreparePaddedBlock(s.outerBlock);
  std::uint8_t block[kSha1DigestBytes];
  // Block numbers start at 1. A request for 66 bytes takes four blocks, the last giving 6 bytes; a
  // length of 0 writes nothing.
  for (std::uint32_t index = 1; outLength > 0; ++index) {
    DeriveBlock(key, salt, saltLength, iterations, index, compress, s, block);
    std::size_t take = outLength < sizeof block ? outLength : sizeof block;
    std::memcpy(out, block, take);
    out += take;
    outLength -= take;
  }
  WipeBytes(block, sizeof block);
  WipeBytes(&s, sizeof s);
  WipeBytes(&key, sizeof key);
}

}  // namespace qrx
