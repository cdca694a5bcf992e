// SHA-1 streaming and the portable block function. The round constants and
// functions are those of FIPS 180-4, section 6.1.
#include "engine/crypto/sha1.h"

#include <cstring>

#include "foundation/cpu_features.h"
#include "foundation/wipe.h"

namespace qrx {
namespace {

// n must be 1 to 31, because a shift by 32 is undefined; the rounds use 1, 5 and 30.
inline std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
inline std::uint32_t LoadBig(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

const std::uint32_t kSha1InitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                            0xC3D2E1F0};

// The schedule lives in a 16-word ring: W[t] overwrites W[t - 16].
#define QRX_SHA1_W(t) \
  (w[(t) & 15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t) & 15], 1))
// One round without moving the five variables: the new A builds up in e, and the next round passes
// the names shifted by one place. f must be evaluated before b is rotated, and wt may appear just
// once because QRX_SHA1_W writes to the ring.
#define QRX_SHA1_ROUND(a, b, c, d, e, f, k, wt) \
  do {                                          \
    e += Rotl(a, 5) + (f) + (k) + (wt);         \
    b = Rotl(b, 30);                            \
  } while (0)
// Takes the bit of c where b is 1 and the bit of d where b is 0.
#define QRX_SHA1_CH(b, c, d) (((c ^ d) & b) ^ d)
#define QRX_SHA1_PARITY(b, c, d) (b ^ c ^ d)
#define QRX_SHA1_MAJ(b, c, d) (((b | c) & d) | (b & c))
// Five rounds rename the working variables back to where they started.
#define QRX_SHA1_FIVE(t, F, k, W)                      \
  QRX_SHA1_ROUND(a, b, c, d, e, F(b, c, d), k, W(t));     \
  QRX_SHA1_ROUND(e, a, b, c, d, F(a, b, c), k, W(t + 1)); \
  QRX_SHA1_ROUND(d, e, a, b, c, F(e, a, b), k, W(t + 2)); \
  QRX_SHA1_ROUND(c, d, e, a, b, F(d, e, a), k, W(t + 3)); \
  QRX_SHA1_ROUND(b, c, d, e, a, F(c, d, e), k, W(t + 4))
#define QRX_SHA1_W0(t) (w[t])

// The state is updated in place, block after block, so one call with several blocks equals several
// calls with one; a count of 0 leaves it unchanged.
void Sha1CompressPortable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count) {
  std::uint32_t w[16];
  for (; count > 0; --count, blocks += kSha1BlockBytes) {
    for (int t = 0; t < 16; ++t) w[t] = LoadBig(blocks + 4 * t);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    QRX_SHA1_FIVE(0, QRX_SHA1_CH, 0x5A827999u, QRX_SHA1_W0);
    QRX_SHA1_FIVE(5, QRX_SHA1_CH, 0x5A827999u, QRX_SHA1_W0);
    QRX_SHA1_FIVE(10, QRX_SHA1_CH, 0x5A827999u, QRX_SHA1_W0);
    // Rounds 15 to 19 are written out because the word source changes inside this group: round 15
    // uses the last loaded word, and round 16 is the first to compute one, from w[13], w[8], w[2]
    // and w[0], storing it over w[0].
    QRX_SHA1_ROUND(a, b, c, d, e, QRX_SHA1_CH(b, c, d), 0x5A827999u, w[15]);
    QRX_SHA1_ROUND(e, a, b, c, d, QRX_SHA1_CH(a, b, c), 0x5A827999u, QRX_SHA1_W(16));
    QRX_SHA1_ROUND(d, e, a, b, c, QRX_SHA1_CH(e, a, b), 0x5A827999u, QRX_SHA1_W(17));
    QRX_SHA1_ROUND(c, d, e, a, b, QRX_SHA1_CH(d, e, a), 0x5A827999u, QRX_SHA1_W(18));
    QRX_SHA1_ROUND(b, c, d, e, a, QRX_SHA1_CH(c, d, e), 0x5A827999u, QRX_SHA1_W(19));
    QRX_SHA1_FIVE(20, QRX_SHA1_PARITY, 0x6ED9EBA1u, QRX_SHA1_W);
    QRX_SHA1_FIVE(25, QRX_SHA1_PARITY, 0x6ED9EBA1u, QRX_SHA1_W);
    QRX_SHA1_FIVE(30, QRX_SHA1_PARITY, 0x6ED9EBA1u, QRX_SHA1_W);
    QRX_SHA1_FIVE(35, QRX_SHA1_PARITY, 0x6ED9EBA1u, QRX_SHA1_W);
    QRX_SHA1_FIVE(40, QRX_SHA1_MAJ, 0x8F1BBCDCu, QRX_SHA1_W);
    QRX_SHA1_FIVE(45, QRX_SHA1_MAJ, 0x8F1BBCDCu, QRX_SHA1_W);
    QRX_SHA1_FIVE(50, QRX_SHA1_MAJ, 0x8F1BBCDCu, QRX_SHA1_W);
    QRX_SHA1_FIVE(55, QRX_SHA1_MAJ, 0x8F1BBCDCu, QRX_SHA1_W);
    QRX_SHA1_FIVE(60, QRX_SHA1_PARITY, 0xCA62C1D6u, QRX_SHA1_W);
    QRX_SHA1_FIVE(65, QRX_SHA1_PARITY, 0xCA62C1D6u, QRX_SHA1_W);
    QRX_SHA1_FIVE(70, QRX_SHA1_PARITY, 0xCA62C1D6u, QRX_SHA1_W);
    QRX_SHA1_FIVE(75, QRX_SHA1_PARITY, 0xCA62C1D6u, QRX_SHA1_W);
    // Eighty rounds are sixteen groups of five, so each variable is back under its own name and
    // adds to its own state word.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
  WipeBytes(w, sizeof w);
}

#undef QRX_SHA1_W
#undef QRX_SHA1_W0
#undef QRX_SHA1_ROUND
#undef QRX_SHA1_CH
#undef QRX_SHA1_PARITY
#undef QRX_SHA1_MAJ
#undef QRX_SHA1_FIVE

Sha1CompressFunction Sha1Compress() {
  return CpuHasShaInstructions() ? &Sha1CompressWithInstructions : &Sha1CompressPortable;
}

// The buffer is left unset, since no byte at or beyond `buffered` is read before it is written.
void Sha1Init(Sha1& sha, Sha1CompressFunction compress) {
  std::memcpy(sha.state, kSha1InitialState, sizeof sha.state);
  sha.totalBytes = 0;
  sha.buffered = 0;
  sha.compress = compress;
}

// Tops up a waiting partial block, hashes whole blocks straight from the caller's memory, then
// keeps the tail. With 60 bytes waiting and 100 arriving, 4 complete the buffer, 64 are hashed
// directly and 32 are kept.
void Sha1Update(Sha1& sha, const std::uint8_t* data, std::size_t length) {
  sha.totalBytes += length;
  if (sha.buffered > 0) {
    std::size_t take = kSha1BlockBytes - sha.buffered;
    if (take > length) take = length;
    std::memcpy(sha.buffer + sha.buffered, data, take);
    sha.buffered += take;
    data += take;
    length -= take;
    // Without this return the tail copy below would set `buffered` to 0 and lose the bytes just
    // added.
    if (sha.buffered < kSha1BlockBytes) return;
    sha.compress(sha.state, sha.buffer, 1);
    sha.buffered = 0;
  }
  std::size_t whole = length / kSha1BlockBytes;
  if (whole > 0) {
    sha.compress(sha.state, data, whole);
    data += whole * kSha1BlockBytes;
    length -= whole * kSha1BlockBytes;
  }
  std::memcpy(sha.buffer, data, length);
  sha.buffered = length;
}

void Sha1StoreDigest(const std::uint32_t state[5], std::uint8_t digest[kSha1DigestBytes]) {
  for (int i = 0; i < 5; ++i) {
    digest[4 * i] = static_cast<std::uint8_t>(state[i] >> 24);
    digest[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
    digest[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
    digest[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
  }
}

void Sha1Final(Sha1& sha, std::uint8_t digest[kSha1DigestBytes]) {
  // Padding: 0x80, zeros up to 56 bytes into the last block, the bit length.
  const std::uint64_t bits = sha.totalBytes * 8;
  // There is room for the marker because fewer than 64 bytes are ever waiting between calls.
  sha.buffer[sha.buffered++] = 0x80;
  // The length needs the last 8 bytes. With 55 message bytes the marker makes 56 and one block is
  // enough; with 60 it makes 61, so this block is filled with zeros and hashed, and the length
  // goes into a second one.
  if (sha.buffered > 56) {
    std::memset(sha.buffer + sha.buffered, 0, kSha1BlockBytes - sha.buffered);
    sha.compress(sha.state, sha.buffer, 1);
    sha.buffered = 0;
  }
  std::memset(sha.buffer + sha.buffered, 0, 56 - sha.buffered);
  for (int i = 0; i < 8; ++i) sha.buffer[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  sha.compress(sha.state, sha.buffer, 1);
  Sha1StoreDigest(sha.state, digest);
  WipeBytes(sha.buffer, sizeof sha.buffer);
  // Replaces the final state with the initial one and keeps the block function chosen at the
  // start.
  Sha1Init(sha, sha.compress);
}

}  // namespace qrx
