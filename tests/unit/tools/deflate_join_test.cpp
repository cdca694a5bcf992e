// Pieces compressed apart by libdeflate, made joinable, must decode as one
// stream to the whole input; checked with zlib, an independent decoder.
#include "qrxsfx/deflate_join.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace qrxsfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compresses pieces on their own, lets MakeJoinable change each one that another piece follows,
// puts the bytes end to end and inflates the result as a single raw deflate stream. The last piece
// is left as compressed, because its final block is what ends the whole stream. Stored blocks are
// tested the same way, with a compressed tail to end them. Test data comes from a seeded
// generator, so a failure repeats.
Bytes Deflate(const Bytes& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  // The bound covers the worst case, so the output fits at any level; the buffer is then cut to
  // the length really written.
  Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// Raw inflate with zlib; fails the test on any error or trailing data.
Bytes Inflate(const Bytes& stream, std::size_t expected) {
  z_stream z{};
  // Negative window bits select raw deflate, without zlib header or checksum, with the full 32 KiB
  // window.
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  // The spare byte lets output that is too long show up as a wrong size instead of being cut to
  // the expected one.
  Bytes out(expected + 1);
  z.next_in = const_cast<Bytes::value_type*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  // A piece that still carried its final mark would end decoding early and leave the later pieces
  // here as unread input.
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the final block";
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

Bytes Sample(const std::string& kind, std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data(size);
  // "text" picks one of the 42 characters of the sentence, never its closing zero. "mixed"
  // alternates stretches of 4096 bytes: 0 to 4095 follow a pattern, 4096 to 8191 are random, so
  // one piece holds data that compresses well and data that does not.
  for (std::size_t i = 0; i < size; ++i) {
    if (kind == "zeros") data[i] = 0;
    else if (kind == "random") data[i] = static_cast<std::uint8_t>(random());
    else if (kind == "text") data[i] = static_cast<std::uint8_t>("the quick brown fox jumps over a lazy dog\n"[(i * 7 + random() % 3) % 42]);
    else data[i] = static_cast<std::uint8_t>((i / 4096) % 2 ? random() : i % 251);  // mixed
  }
  return data;
}

TEST(MakeJoinable, PiecesJoinIntoOneStreamForEveryKindOfData) {
  for (const std::string kind : {"zeros", "random", "text", "mixed"}) {
    for (int level : {1, 6, 9, 12}) {
      const Bytes whole = Sample(kind, 700000, 7);
      Bytes joined;
      const std::size_t pieceSize = 150001;  // odd, so blocks end at every bit position
      for (std::size_t at = 0; at < whole.size(); at += pieceSize) {
        const Bytes piece(whole.begin() + at, whole.begin() + std::min(whole.size(), at + pieceSize));
        Bytes deflated = Deflate(piece, level);
        // 700000 bytes make five pieces, starting at 0, 150001, 300002, 450003 and 600004. The
        // first four are made joinable; the last has 99996 bytes and keeps its final block.
        if (at + pieceSize < whole.size()) {
          ASSERT_TRUE(MakeJoinable(deflated)) << kind << " level " << level;
        }
        joined.insert(joined.end(), deflated.begin(), deflated.end());
      }
      EXPECT_EQ(Inflate(joined, whole.size()), whole) << kind << " level " << level;
    }
  }
}

TEST(MakeJoinable, EmptyAndOneBytePieces) {
  // Even empty input compresses to a block with an end mark, so the empty piece must be made
  // joinable too.
  for (const Bytes& piece : {Bytes{}, Bytes{'x'}}) {
    Bytes first = Deflate(piece, 6);
    ASSERT_TRUE(MakeJoinable(first));
    const Bytes last = Deflate(Bytes{'y', 'z'}, 6);
    first.insert(first.end(), last.begin(), last.end());
    Bytes expected = piece;
    expected.push_back('y');
    expected.push_back('z');
    EXPECT_EQ(Inflate(first, expected.size()), expected);
  }
}

TEST(MakeJoinable, RefusesAStreamThatEndsEarlyAndLeavesItAlone) {
  Bytes stream = Deflate(Sample("text", 5000, 1), 6);
  stream.resize(stream.size() / 2);
  // The copy shows that a refusal leaves no half-made change behind.
  const Bytes before = stream;
  EXPECT_FALSE(MakeJoinable(stream));
  EXPECT_EQ(stream, before);
  Bytes reserved{0x07};  // BFINAL 1, BTYPE 11: a block type that does not exist
  EXPECT_FALSE(MakeJoinable(reserved));
}

TEST(AppendStoredBlocks, SplitsAt65535AndJoinsWithAFinalStream) {
  const Bytes data = Sample("random", 140000, 3);
  Bytes stream;
  AppendStoredBlocks(data.data(), data.size(), stream);
  EXPECT_EQ(stream.size(), StoredBlocksSize(data.size()));
  // 140000 bytes split into 65535, 65535 and 8930. Each of the three blocks adds five bytes, one
  // for the block header and four for the length and its complement.
  EXPECT_EQ(StoredBlocksSize(data.size()), data.size() + 15);
  const Bytes tail = Deflate(Bytes{'!'}, 6);
  // The stored blocks must not be marked final, or inflate would stop before the "!".
  stream.insert(stream.end(), tail.begin(), tail.end());
  Bytes expected = data;
  expected.push_back('!');
  EXPECT_EQ(Inflate(stream, expected.size()), expected);
}

}  // namespace
}  // namespace qrxsfx
