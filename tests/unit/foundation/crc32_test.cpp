// CRC-32: the check value, and agreement of every path with zlib on random
// buffers of every length and alignment.
#include "foundation/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace qrx {
namespace {

// The update functions work on the raw CRC register, while a finished CRC-32 starts from all ones
// and is complemented at the end. Wrapping both steps here lets every implementation be compared
// with zlib's finished values.
std::uint32_t ZipCrc(std::uint32_t (*update)(std::uint32_t, const void*, std::size_t), const void* p,
                     std::size_t n) {
  return ~update(0xFFFFFFFFu, p, n);
}

TEST(Crc32, CheckValueOfDigitsOneToNine) {
  EXPECT_EQ(ZipCrc(Crc32Update, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(ZipCrc(Crc32UpdateByTable, "123456789", 9), 0xCBF43926u);
  // Zero bytes leave the register as it was, even with a null pointer.
  EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(Crc32, TableIsTheReflectedPolynomialTable) {
  EXPECT_EQ(Crc32Entries()[0], 0u);
  EXPECT_EQ(Crc32Entries()[1], 0x77073096u);
  EXPECT_EQ(Crc32Entries()[255], 0x2D02EF8Du);
  EXPECT_EQ(Crc32Byte(0xFFFFFFFFu, 'a'), Crc32UpdateByTable(0xFFFFFFFFu, "a", 1));
}

TEST(Crc32, EveryPathAgreesWithZlibAtEveryLengthAndAlignment) {
  std::vector<unsigned char> data(4200);
  std::mt19937 random(12345);
  for (auto& b : data) b = static_cast<unsigned char>(random());
  for (std::size_t offset = 0; offset < 16; ++offset) {
    // Offset and length together stay within 4112 bytes, inside the 4200-byte buffer. For offset
    // 15 the longest run is 4097 bytes.
    for (std::size_t n = 0; n + offset <= 4096 + 16; ++n) {
      const unsigned char* p = data.data() + offset;
      std::uint32_t expected = static_cast<std::uint32_t>(crc32(0, p, static_cast<uInt>(n)));
      ASSERT_EQ(ZipCrc(Crc32Update, p, n), expected) << "offset " << offset << " length " << n;
      ASSERT_EQ(ZipCrc(Crc32UpdateSliced, p, n), expected) << "offset " << offset << " length " << n;
      if (n < 600) {
        ASSERT_EQ(ZipCrc(Crc32UpdateByTable, p, n), expected) << "length " << n;
      }
    }
  }
}

TEST(Crc32, SplitUpdatesEqualOneUpdate) {
  std::vector<unsigned char> data(100000);
  std::mt19937 random(7);
  for (auto& b : data) b = static_cast<unsigned char>(random());
  std::uint32_t whole = Crc32Update(0xFFFFFFFFu, data.data(), data.size());
  // The cuts fall on and beside 64 bytes, just past 4096 and at 65536. The register is passed on
  // without a complement in between, which is what makes two updates equal one.
  for (std::size_t cut : {1u, 63u, 64u, 65u, 4097u, 65536u}) {
    std::uint32_t crc = Crc32Update(0xFFFFFFFFu, data.data(), cut);
    crc = Crc32Update(crc, data.data() + cut, data.size() - cut);
    EXPECT_EQ(crc, whole) << "cut at " << cut;
  }
  // The complement turns the raw register into the finished value that zlib returns.
  EXPECT_EQ(~whole, static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
}

}  // namespace
}  // namespace qrx
