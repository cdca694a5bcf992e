/*
 * Checks the hash against known digests, feeding each input once in a single call and once in
 * small pieces, so that the result cannot depend on how the data was split.
 */
#include "qrxsfx/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qrxsfx {
namespace {

// Writes the high half of each byte first, so 0xE3 becomes "e3".
std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : digest) text += std::string{kHex[b >> 4], kHex[b & 15]};
  return text;
}

// The FIPS 180 examples, and lengths around the padding's block boundary fed
// in pieces.
TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Sha256 whole;
    whole.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Hex(whole.Finish()), c.digest) << c.input.size();
    Sha256 pieces;
    // Seven does not divide the 64-byte block, so pieces straddle its boundary: the tenth covers
    // bytes 63 to 69. The empty input gets no Update call here.
    for (std::size_t i = 0; i < c.input.size(); i += 7) pieces.Update(c.input.data() + i, std::min<std::size_t>(7, c.input.size() - i));
    EXPECT_EQ(Hex(pieces.Finish()), c.digest) << c.input.size();
  }
}

}  // namespace
}  // namespace qrxsfx
