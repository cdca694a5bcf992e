#include "installer/uninstaller_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrx {
namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Headers of an image with two sections whose raw data ends at 0x3000 (the
// second section lies first in the file, so the end is the larger of the two).
std::vector<std::uint8_t> Headers() {
  std::vector<std::uint8_t> b(1024, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, 0x80);
  Put32(b, 0x80, 0x00004550);
  Put16(b, 0x80 + 6, 2);      // sections
  Put16(b, 0x80 + 20, 0xF0);  // optional header size
  const std::size_t table = 0x80 + 24 + 0xF0;
  Put32(b, table + 16, 0x1000);  // raw size
  Put32(b, table + 20, 0x2000);  // raw pointer
  Put32(b, table + 40 + 16, 0x1600);
  Put32(b, table + 40 + 20, 0x400);
  return b;
}

TEST(UninstallerImage, EndsAtTheLastSectionsRawData) {
  const std::vector<std::uint8_t> h = Headers();
  EXPECT_EQ(ExecutableImageLength(h.data(), h.size(), 0x9000), std::optional<std::uint64_t>(0x3000));
}

TEST(UninstallerImage, RefusesWhatIsNoImageOrLeadsBeyondTheFile) {
  EXPECT_FALSE(ExecutableImageLength(Headers().data(), 1024, 0x2FFF));  // the file is shorter
  std::vector<std::uint8_t> h = Headers();
  h[1] = 'X';
  EXPECT_FALSE(ExecutableImageLength(h.data(), h.size(), 0x9000));
  h = Headers();
  Put32(h, 0x3C, 0xFFFFFFF0);  // the PE header beyond the bytes read
  EXPECT_FALSE(ExecutableImageLength(h.data(), h.size(), 0x9000));
  h = Headers();
  Put16(h, 0x80 + 6, 60);  // more sections than the bytes hold
  EXPECT_FALSE(ExecutableImageLength(h.data(), h.size(), 0x9000));
  h = Headers();
  Put16(h, 0x80 + 6, 0);
  EXPECT_FALSE(ExecutableImageLength(h.data(), h.size(), 0x9000));
  EXPECT_FALSE(ExecutableImageLength(h.data(), 10, 0x9000));
}

}  // namespace
}  // namespace qrx
