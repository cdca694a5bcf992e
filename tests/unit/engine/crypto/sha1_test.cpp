/*
 * Checks SHA-1 against known digests and shows that splitting a message does not change its
 * digest. Paths lists the block functions this CPU can run and Digest hashes with the one it is
 * given; the last test covers the automatic choice, Sha1Compress, through the switch that
 * ForcePortableCode sets.
 */
#include "engine/crypto/sha1.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/cpu_features.h"
#include "hex.h"

namespace qrx {
namespace {

std::vector<Sha1CompressFunction> Paths() {
  std::vector<Sha1CompressFunction> paths = {&Sha1CompressPortable};
  if (CpuHasShaInstructions()) paths.push_back(&Sha1CompressWithInstructions);
  return paths;
}

std::string Digest(const std::string& message, Sha1CompressFunction compress,
                   std::size_t piece = std::string::npos) {
  Sha1 sha;
  Sha1Init(sha, compress);
  // With the default piece, npos, the first step takes the whole message and moves `at` past the
  // end; an empty message gets no update at all. A piece of 0 would never advance.
  for (std::size_t at = 0; at < message.size(); at += piece) {
    std::size_t n = std::min(piece, message.size() - at);
    Sha1Update(sha, reinterpret_cast<const std::uint8_t*>(message.data() + at), n);
  }
  std::uint8_t digest[kSha1DigestBytes];
  Sha1Final(sha, digest);
  return test::ToHex(digest, sizeof digest);
}

// FIPS 180 examples and RFC 3174 section 7.3; lengths 55, 56 and 64 fall on
// both sides of the padding boundary.
TEST(Sha1, KnownAnswers) {
  std::string rfc3174Test4;
  for (int i = 0; i < 10; ++i) {
    rfc3174Test4 += "0123456701234567012345670123456701234567012345670123456701234567";
  }
  struct Case { std::string message; const char* digest; };
  // Padding adds a 0x80 byte and an 8-byte length: 55 + 9 fills one 64-byte block exactly, while
  // 56 + 9 spills into a second.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {rfc3174Test4, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
  };
  for (Sha1CompressFunction compress : Paths()) {
    for (const Case& c : cases) {
      EXPECT_EQ(Digest(c.message, compress), c.digest) << "length " << c.message.size();
    }
  }
}

// Feeding the message in pieces of every size must not change the digest.
TEST(Sha1, PiecesGiveTheSameDigest) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 31 + 7);
  for (Sha1CompressFunction compress : Paths()) {
    const std::string whole = Digest(message, compress);
    // Sizes up to 130 fall below, on and above both one 64-byte block and two, so partly filled
    // and whole blocks meet in many ways.
    for (std::size_t piece = 1; piece <= 130; ++piece) {
      ASSERT_EQ(Digest(message, compress, piece), whole) << "piece " << piece;
    }
  }
}

// The switch for tests and fuzz targets reaches the choice of block function.
TEST(Sha1, ForcedPortableCodeTakesThePortableBlockFunction) {
  // The switch outlives this test, so it is turned off again below; EXPECT_EQ, unlike ASSERT_EQ,
  // still reaches that line when the check fails.
  ForcePortableCode(true);
  EXPECT_EQ(Sha1Compress(), &Sha1CompressPortable);
  ForcePortableCode(false);
  EXPECT_EQ(Sha1Compress(), CpuHasShaInstructions() ? &Sha1CompressWithInstructions
                                                    : &Sha1CompressPortable);
}

}  // namespace
}  // namespace qrx
