// Table-driven AES. The S-box and the four round tables are computed from
// the field arithmetic of FIPS-197 the first time a key is expanded.
#include "engine/crypto/aes.h"

#include <cstring>

#include "engine/crypto/aes_instructions.h"
#include "foundation/cpu_features.h"
#include "foundation/wipe.h"

namespace qrx {
namespace {

struct AesTables {
  std::uint8_t sbox[256];
  // enc[0][x] holds the MixColumns column (2s, s, s, 3s) for s = S(x), most
  // significant byte first; enc[1..3] are the same words rotated right by
  // 8, 16 and 24 bits, for the bytes coming from rows 1, 2 and 3.
  std::uint32_t enc[4][256];
};

// Doubles x in the field: a bit shifted out at the top is folded back as 0x1b, so 0x57 gives 0xae
// and 0xae gives 0x47.
std::uint8_t Times2(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

std::uint8_t Rotl8(std::uint8_t x, int n) {
  return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

// BuildTables asks for a rotation by 0, which needs its own case because shifting a 32-bit value
// by 32 is undefined.
std::uint32_t Rotr32(std::uint32_t x, int n) { return n == 0 ? x : (x >> n) | (x << (32 - n)); }

AesTables BuildTables() {
  AesTables t{};
  // Powers and logarithms of the generator 3 give the multiplicative inverse.
  std::uint8_t power[255];
  std::uint8_t log[256] = {};
  std::uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = static_cast<std::uint8_t>(i);
    // Multiplies x by 3 as x ^ 2x, giving 1, 3, 5, 15 and so on; the 255 powers visit each nonzero
    // byte once, so log is filled for all but 0.
    x = static_cast<std::uint8_t>(x ^ Times2(x));
  }
  for (int v = 0; v < 256; ++v) {
    // The inverse of 3^k is 3^(255 - k). The remainder matters for v = 1, whose logarithm 0 would
    // otherwise index one past the end of power. Zero has no logarithm and is mapped to itself.
    std::uint8_t inverse = v == 0 ? 0 : power[(255 - log[v]) % 255];
    t.sbox[v] = static_cast<std::uint8_t>(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^
                                          Rotl8(inverse, 3) ^ Rotl8(inverse, 4) ^ 0x63);
  }
  for (int v = 0; v < 256; ++v) {
    std::uint8_t s = t.sbox[v];
    std::uint8_t s2 = Times2(s);
    std::uint8_t s3 = static_cast<std::uint8_t>(s2 ^ s);
    // For v = 1, s = 0x7c, s2 = 0xf8 and s3 = 0x84, so the word is 0xf87c7c84 and enc[1][1] is
    // 0x84f87c7c.
    std::uint32_t word = (std::uint32_t{s2} << 24) | (std::uint32_t{s} << 16) |
                         (std::uint32_t{s} << 8) | s3;
    for (int r = 0; r < 4; ++r) t.enc[r][v] = Rotr32(word, 8 * r);
  }
  return t;
}

const AesTables& Tables() {
  // The language runs this initialisation once even when several threads arrive together;
  // afterwards the tables are only read.
  static const AesTables tables = BuildTables();
  return tables;
}

std::uint32_t LoadBig(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | p[3];
}

void StoreBig(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t SubWord(const AesTables& t, std::uint32_t w) {
  return (std::uint32_t{t.sbox[w >> 24]} << 24) | (std::uint32_t{t.sbox[(w >> 16) & 0xff]} << 16) |
         (std::uint32_t{t.sbox[(w >> 8) & 0xff]} << 8) | t.sbox[w & 0xff];
}

void EncryptWithTables(const AesKey& key, const std::uint8_t in[16], std::uint8_t out[16]) {
  const AesTables& t = Tables();
  const std::uint8_t* rk = key.roundKeys;
  // Each state word is one column with row 0 in its top byte, the order the tables expect. Round
  // key 0 is mixed in before the first round.
  std::uint32_t s0 = LoadBig(in) ^ LoadBig(rk);
  std::uint32_t s1 = LoadBig(in + 4) ^ LoadBig(rk + 4);
  std::uint32_t s2 = LoadBig(in + 8) ^ LoadBig(rk + 8);
  std::uint32_t s3 = LoadBig(in + 12) ^ LoadBig(rk + 12);
  // SubBytes, ShiftRows and MixColumns of one round as four table look-ups per
  // column: column c takes row r from column c + r.
  for (std::uint32_t round = 1; round < key.rounds; ++round) {
    rk += 16;
    std::uint32_t t0 = t.enc[0][s0 >> 24] ^ t.enc[1][(s1 >> 16) & 0xff] ^
                       t.enc[2][(s2 >> 8) & 0xff] ^ t.enc[3][s3 & 0xff] ^ LoadBig(rk);
    std::uint32_t t1 = t.enc[0][s1 >> 24] ^ t.enc[1][(s2 >> 16) & 0xff] ^
                       t.enc[2][(s3 >> 8) & 0xff] ^ t.enc[3][s0 & 0xff] ^ LoadBig(rk + 4);
    std::uint32_t t2 = t.enc[0][s2 >> 24] ^ t.enc[1][(s3 >> 16) & 0xff] ^
                       t.enc[2][(s0 >> 8) & 0xff] ^ t.enc[3][s1 & 0xff] ^ LoadBig(rk + 8);
    std::uint32_t t3 = t.enc[0][s3 >> 24] ^ t.enc[1][(s0 >> 16) & 0xff] ^
                       t.enc[2][(s1 >> 8) & 0xff] ^ t.enc[3][s2 & 0xff] ^ LoadBig(rk + 12);
    // The old columns are replaced only now, since each of the four new ones reads a byte from all
    // of them.
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  // The last round has no MixColumns.
  rk += 16;
  const std::uint8_t* s = t.sbox;
  auto last = [s](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (std::uint32_t{s[a >> 24]} << 24) | (std::uint32_t{s[(b >> 16) & 0xff]} << 16) |
           (std::uint32_t{s[(c >> 8) & 0xff]} << 8) | s[d & 0xff];
  };
  // The input was fully loaded into the state words at the start, so out may be the same buffer as
  // in.
  StoreBig(out, last(s0, s1, s2, s3) ^ LoadBig(rk));
  StoreBig(out + 4, last(s1, s2, s3, s0) ^ LoadBig(rk + 4));
  StoreBig(out + 8, last(s2, s3, s0, s1) ^ LoadBig(rk + 8));
  StoreBig(out + 12, last(s3, s0, s1, s2) ^ LoadBig(rk + 12));
}

// Adds 1 to the little-endian counter, carrying on only while a byte wraps to 0: ff 00 becomes 00
// 01, and sixteen ff bytes become all zero.
void IncrementCounter(std::uint8_t counter[16]) {
  for (int i = 0; i < 16; ++i) {
    if (++counter[i] != 0) break;
  }
}

}  // namespace

void AesExpandKey(AesKey& key, const std::uint8_t* keyBytes, std::size_t keyLength) {
  AesExpandKey(key, keyBytes, keyLength, true);
}

void AesExpandKey(AesKey& key, const std::uint8_t* keyBytes, std::size_t keyLength,
                  bool useInstructions) {
  const AesTables& t = Tables();
  const std::size_t nk = keyLength / 4;  // 4, 6 or 8 words
  // A 16-byte key gives 10 rounds and 44 words; a 32-byte key gives 14 rounds and 60 words, which
  // fill the 240 bytes of roundKeys exactly.
  key.rounds = static_cast<std::uint32_t>(nk + 6);
  // The flag affects only which cipher runs later; the schedule below is the same for both paths.
  key.useInstructions = useInstructions && CpuHasAesInstructions();
  const std::size_t words = 4 * (key.rounds + 1);
  std::memcpy(key.roundKeys, keyBytes, keyLength);
  std::uint8_t rcon = 1;
  // Each word depends on the one before it and the one nk back, so the schedule must be built in
  // ascending order.
  for (std::size_t i = nk; i < words; ++i) {
    std::uint32_t temp = LoadBig(key.roundKeys + 4 * (i - 1));
    if (i % nk == 0) {
      // The word is rotated left by one byte before substitution, and rcon enters its top byte.
      // Doubling in the field takes rcon from 0x80 to 0x1b and then 0x36, which the ten steps of a
      // 128-bit key reach.
      temp = SubWord(t, (temp << 8) | (temp >> 24)) ^ (std::uint32_t{rcon} << 24);
      rcon = Times2(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Only 256-bit keys take this extra substitution, halfway through each group of eight words
      // (i = 12, 20, ...), with no rotation or rcon.
      temp = SubWord(t, temp);
    }
    StoreBig(key.roundKeys + 4 * i, LoadBig(key.roundKeys + 4 * (i - nk)) ^ temp);
  }
}

void AesEncryptBlock(const AesKey& key, const std::uint8_t in[16], std::uint8_t out[16]) {
  if (key.useInstructions) {
    AesInstructionsEncryptBlock(key.roundKeys, key.rounds, in, out);
  } else {
    EncryptWithTables(key, in, out);
  }
}

void AesCtrXorBlocks(const AesKey& key, std::uint8_t counter[16], std::uint8_t* data,
                     std::size_t blocks) {
  if (key.useInstructions) {
    AesInstructionsCtrXorBlocks(key.roundKeys, key.rounds, counter, data, blocks);
    return;
  }
  std::uint8_t stream[16];
  for (std::size_t b = 0; b < blocks; ++b, data += 16) {
    // Incrementing comes before encrypting, so a counter of 0 yields blocks 1, 2, 3 and a later
    // call continues at 4. The instruction path keeps the same order, so both give the same
    // stream.
    IncrementCounter(counter);
    EncryptWithTables(key, counter, stream);
    for (int i = 0; i < 16; ++i) data[i] ^= stream[i];
  }
  // The last key stream block would turn its ciphertext back into plaintext, so it is not left on
  // the stack.
  WipeBytes(stream, sizeof stream);
}

}  // namespace qrx
