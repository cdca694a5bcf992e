// The CRC-32 paths as the module builds them (mingw, size-optimised): the
// bulk path must agree with the byte-at-a-time table here too.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/crc32.h"

namespace qrx {
namespace {

TEST(Win32Crc32, BulkPathAgreesWithTheTable) {
  EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);
  std::vector<unsigned char> data(3000);
  std::mt19937 random(99);
  for (auto& b : data) b = static_cast<unsigned char>(random());
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t n = 0; n + offset <= data.size(); n += 7) {
      ASSERT_EQ(Crc32Update(0xFFFFFFFFu, data.data() + offset, n),
                Crc32UpdateByTable(0xFFFFFFFFu, data.data() + offset, n))
          << "offset " << offset << " length " << n;
    }
  }
}

}  // namespace
}  // namespace qrx
