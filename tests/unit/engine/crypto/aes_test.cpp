#include "engine/crypto/aes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/cpu_features.h"
#include "hex.h"

namespace qrx {
namespace {

using test::FromHex;
using test::ToHex;

// Both encryption paths; the instruction path only where the processor has it.
std::vector<bool> Paths() {
  std::vector<bool> paths = {false};
  if (CpuHasAesInstructions()) paths.push_back(true);
  return paths;
}

std::string Encrypt(const std::string& keyHex, const std::string& plainHex, bool instructions) {
  std::vector<std::uint8_t> keyBytes = FromHex(keyHex), plain = FromHex(plainHex);
  AesKey key;
  AesExpandKey(key, keyBytes.data(), keyBytes.size(), instructions);
  EXPECT_EQ(key.useInstructions, instructions);
  std::uint8_t out[16];
  AesEncryptBlock(key, plain.data(), out);
  return ToHex(out, 16);
}

TEST(Aes, Fips197AppendixCVectors) {
  struct Case { const char* key; const char* cipher; };
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (bool instructions : Paths()) {
    for (const Case& c : cases) {
      EXPECT_EQ(Encrypt(c.key, "00112233445566778899aabbccddeeff", instructions), c.cipher)
          << c.key << " instructions=" << instructions;
    }
  }
}

// SP 800-38A F.5.1, F.5.3, F.5.5: its counter blocks T1..T4 count up big-endian,
// so each block is checked as P xor E(T), the step counter mode is built from.
TEST(Aes, Sp80038aCounterModeVectors) {
  const char* counters[] = {"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", "f0f1f2f3f4f5f6f7f8f9fafbfcfdff00",
                            "f0f1f2f3f4f5f6f7f8f9fafbfcfdff01", "f0f1f2f3f4f5f6f7f8f9fafbfcfdff02"};
  const char* plains[] = {"6bc1bee22e409f96e93d7e117393172a", "ae2d8a571e03ac9c9eb76fac45af8e51",
                          "30c81c46a35ce411e5fbc1191a0a52ef", "f69f2445df4f9b17ad2b417be66c3710"};
  struct Case { const char* key; const char* cipher[4]; };
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       {"874d6191b620e3261bef6864990db6ce", "9806f66b7970fdff8617187bb9fffdff",
        "5ae4df3edbd5d35e5b4f09020db03eab", "1e031dda2fbe03d1792170a0f3009cee"}},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       {"1abc932417521ca24f2b0459fe7e6e0b", "090339ec0aa6faefd5ccc2c6f4ce8e94",
        "1e36b26bd1ebc670d1bd1d665620abf7", "4f78a7f6d29809585a97daec58c6b050"}},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       {"601ec313775789a5b7a7f504bbf3d228", "f443e3ca4d62b59aca84e990cacaf5c5",
        "2b0930daa23de94ce87017ba2d84988d", "dfc9c58db67aada613c2dd08457941a6"}},
  };
  for (bool instructions : Paths()) {
    for (const Case& c : cases) {
      for (int i = 0; i < 4; ++i) {
        std::vector<std::uint8_t> stream = FromHex(Encrypt(c.key, counters[i], instructions));
        std::vector<std::uint8_t> plain = FromHex(plains[i]);
        for (int b = 0; b < 16; ++b) plain[b] ^= stream[b];
        EXPECT_EQ(ToHex(plain), c.cipher[i]) << c.key << " block " << i
                                             << " instructions=" << instructions;
      }
    }
  }
}

// The bulk key stream must equal encrypting 1, 2, 3 ... (little-endian, added
// before use) block by block, across the eight-block batches and the carries
// out of the low byte, out of the low 64 bits and out of the whole counter.
TEST(Aes, CounterModeCountsLittleEndianFromTheNextValue) {
  const std::vector<std::uint8_t> keyBytes =
      FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::vector<std::string> starts = {
      "00000000000000000000000000000000",  // first value used is 1
      "fb000000000000000000000000000000",  // carry out of the first byte mid-batch
      "fdffffffffffffff0000000000000000",  // carry into the high 64 bits
      "fcffffffffffffffffffffffffffffff",  // wraps to zero
  };
  AesKey reference;
  AesExpandKey(reference, keyBytes.data(), keyBytes.size(), false);
  for (bool instructions : Paths()) {
    AesKey key;
    AesExpandKey(key, keyBytes.data(), keyBytes.size(), instructions);
    for (const std::string& start : starts) {
      for (std::size_t blocks : {1u, 7u, 8u, 9u, 17u, 24u}) {
        std::vector<std::uint8_t> counter = FromHex(start), expectedCounter = counter;
        std::vector<std::uint8_t> data(16 * blocks), expected(16 * blocks);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = expected[i] = std::uint8_t(i * 7);
        for (std::size_t b = 0; b < blocks; ++b) {
          for (int i = 0; i < 16 && ++expectedCounter[i] == 0; ++i) {
          }
          std::uint8_t stream[16];
          AesEncryptBlock(reference, expectedCounter.data(), stream);
          for (int i = 0; i < 16; ++i) expected[16 * b + i] ^= stream[i];
        }
        AesCtrXorBlocks(key, counter.data(), data.data(), blocks);
        EXPECT_EQ(ToHex(data), ToHex(expected))
            << start << " blocks=" << blocks << " instructions=" << instructions;
        EXPECT_EQ(ToHex(counter), ToHex(expectedCounter));
      }
    }
  }
}

// The switch for tests and fuzz targets reaches keys expanded after it.
TEST(Aes, ForcedPortableCodeExpandsKeysForTheTablePath) {
  const std::vector<std::uint8_t> keyBytes = FromHex("000102030405060708090a0b0c0d0e0f");
  AesKey key;
  ForcePortableCode(true);
  AesExpandKey(key, keyBytes.data(), keyBytes.size());
  EXPECT_FALSE(key.useInstructions);
  ForcePortableCode(false);
  AesExpandKey(key, keyBytes.data(), keyBytes.size());
  EXPECT_EQ(key.useInstructions, CpuHasAesInstructions());
}

}  // namespace
}  // namespace qrx
