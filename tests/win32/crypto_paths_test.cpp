// The cipher and hash paths as the module is built (mingw-w64, -Os, target
// attributes per file): FIPS-197, FIPS 180 and the WinZip AES-256 key
// derivation give their known answers on the table path and on the
// instruction paths the processor offers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/crypto/aes.h"
#include "foundation/cpu_features.h"
#include "engine/crypto/pbkdf2.h"
#include "engine/crypto/sha1.h"

namespace qrx {
namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t length) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

TEST(CryptoPaths, AesEncryptsAndCountsOnEveryPath) {
  std::uint8_t keyBytes[32], plain[16];
  for (int i = 0; i < 32; ++i) keyBytes[i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 16; ++i) plain[i] = static_cast<std::uint8_t>(0x11 * i);
  AesKey table;
  AesExpandKey(table, keyBytes, 32, false);
  for (bool instructions : {false, true}) {
    if (instructions && !CpuHasAesInstructions()) continue;
    AesKey key;
    AesExpandKey(key, keyBytes, 32, instructions);
    std::uint8_t out[16];
    AesEncryptBlock(key, plain, out);
    EXPECT_EQ(Hex(out, 16), "8ea2b7ca516745bfeafc49904b496089") << instructions;
    // Eleven counter blocks: one batch of eight and three single ones.
    std::uint8_t data[11 * 16] = {}, counter[16] = {};
    AesCtrXorBlocks(key, counter, data, 11);
    for (int b = 0; b < 11; ++b) {
      std::uint8_t value[16] = {static_cast<std::uint8_t>(b + 1)}, stream[16];
      AesEncryptBlock(table, value, stream);
      EXPECT_EQ(Hex(data + 16 * b, 16), Hex(stream, 16)) << "block " << b;
    }
  }
}

TEST(CryptoPaths, Sha1AndKeyDerivationOnEveryPath) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  const std::uint8_t password[] = {'s', 'e', 'c', 'r', 'e', 't'};
  const std::uint8_t* salt = reinterpret_cast<const std::uint8_t*>("0123456789abcdef");
  for (Sha1CompressFunction compress : {&Sha1CompressPortable, &Sha1CompressWithInstructions}) {
    if (compress == &Sha1CompressWithInstructions && !CpuHasShaInstructions()) continue;
    Sha1 sha;
    Sha1Init(sha, compress);
    Sha1Update(sha, abc, sizeof abc);
    std::uint8_t digest[20];
    Sha1Final(sha, digest);
    EXPECT_EQ(Hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    std::uint8_t derived[66];
    Pbkdf2HmacSha1(password, sizeof password, salt, 16, 1000, derived, sizeof derived, compress);
    // From Python's hashlib.pbkdf2_hmac("sha1", b"secret", b"0123456789abcdef", 1000, 66).
    EXPECT_EQ(Hex(derived, 66),
              "db512ea564e648ebe72b74a9f7d14bed31d4cae4746d20a7edb7e1edff1e3075fddbe8cb96bad92e"
              "77fa02b596d045850db6f6fe3abe045a2b8a34ce28875639f8d7");
  }
}

}  // namespace
}  // namespace qrx
