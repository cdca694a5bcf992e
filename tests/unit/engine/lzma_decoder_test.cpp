// The LZMA decoder against streams liblzma wrote: every properties byte kind,
// with and without the end marker, dictionaries that wrap and that grow, input
// in pieces; then what must fail: sizes that disagree with the stream, cut
// streams, bad headers, and a cancel. A hostile dictionary size may not make
// the decoder allocate what the header claims.
#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>

#include "engine/inflate_memory.h"
#include "engine/lzma_decoder.h"
#include "inflate_test_util.h"

// The largest array the nothrow form of new[] was asked for: the decoder
// allocates its dictionary and model that way. Every array form is replaced,
// so that all array memory comes from malloc and goes back to free.
static std::size_t g_largestNothrowArray = 0;

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  g_largestNothrowArray = std::max(g_largestNothrowArray, size);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace qrx {
namespace {

using test::Bytes;

struct Props {
  unsigned lc = 3, lp = 0, pb = 2;
  std::uint32_t dictionary = 1u << 16;
};

// A method-14 member: the ZIP LZMA header, the properties, liblzma's stream.
Bytes LzmaMember(const Bytes& plain, const Props& props, bool endMarker, std::uint32_t preset = 6) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, preset)) throw std::runtime_error("preset");
  options.lc = props.lc;
  options.lp = props.lp;
  options.pb = props.pb;
  options.dict_size = props.dictionary;
  options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes out(plain.size() + plain.size() / 2 + 1024);
  std::size_t written = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, plain.data(), plain.size(), out.data(), &written, out.size()) !=
      LZMA_OK) {
    throw std::runtime_error("lzma_raw_buffer_encode");
  }
  out.resize(written);
  Bytes member = {9, 20, 5, 0, static_cast<std::uint8_t>((props.pb * 5 + props.lp) * 9 + props.lc)};
  for (int i = 0; i < 4; ++i) member.push_back(static_cast<std::uint8_t>(props.dictionary >> (8 * i)));
  member.insert(member.end(), out.begin(), out.end());
  return member;
}

Bytes Text(std::size_t size) {
  Bytes out;
  for (int i = 0; out.size() < size; ++i) {
    const std::string line = "entry " + std::to_string(i % 613) + " of the setup log, state " +
                             std::to_string(i * 7919 % 101) + "\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(size);
  return out;
}

Bytes Noise(std::size_t size, unsigned seed = 28) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Text, noise and runs in turn, with repeats from far back.
Bytes Mixed(std::size_t size) {
  Bytes out;
  const Bytes noise = Noise(1 << 16);
  for (int round = 0; out.size() < size; ++round) {
    const Bytes text = Text(20000 + round * 37);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), noise.begin(), noise.begin() + 3000 + round * 11);
    out.insert(out.end(), 4000, static_cast<std::uint8_t>(round));
  }
  out.resize(size);
  return out;
}

struct Decoded {
  InflateResult result;
  Bytes output;
  std::vector<std::size_t> pieces;
  std::size_t progressCalls;
};

Decoded Decode(const Bytes& member, std::uint64_t declared, bool endMarker, std::size_t piece = 0,
               std::function<bool()> cancel = nullptr) {
  MemoryInflateHost host(member.data(), member.size(), piece);
  if (cancel) host.onCancelTest = cancel;
  const InflateResult result = DecodeLzma(host, declared, endMarker);
  return {result, host.output, host.flushSizes, host.progressCalls};
}

TEST(LzmaDecoder, DecodesWhatLiblzmaWrote) {
  struct Row {
    const char* what;
    Bytes plain;
    Props props;
  };
  const std::vector<Row> rows = {
      {"empty", {}, {}},
      {"one byte", {'x'}, {}},
      {"text", Text(200000), {}},
      {"noise", Noise(100000), {}},
      {"runs", Bytes(300000, 0), {}},
      {"lc0 lp2 pb0, smallest dictionary", Mixed(150000), {0, 2, 0, 4096}},
      {"lc4 lp0 pb4", Mixed(150000), {4, 0, 4, 1u << 20}},
      {"lc1 lp3 pb1", Mixed(150000), {1, 3, 1, 1u << 16}},
      // More output than the buffer holds: it wraps, and distances reach across the wrap.
      {"wraps", Mixed(3u << 20), {3, 0, 2, 1u << 20}},
      // A dictionary larger than the first buffer: it grows with the output.
      {"grows", Mixed(3u << 20), {3, 0, 2, 8u << 20}},
  };
  for (const Row& row : rows) {
    for (const bool endMarker : {true, false}) {
      const Bytes member = LzmaMember(row.plain, row.props, endMarker);
      for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{8192}}) {
        if (piece == 1 && row.plain.size() > 200000) continue;
        const Decoded d = Decode(member, row.plain.size(), endMarker, piece);
        EXPECT_EQ(d.result, InflateResult::kOk) << row.what << " marker " << endMarker << " piece " << piece;
        EXPECT_TRUE(d.output == row.plain) << row.what << " marker " << endMarker << " piece " << piece;
      }
    }
  }
}

// A member without bit 1 may still carry its marker (liblzma's LZMA1 encoder
// always writes one): accepted at the declared size.
TEST(LzmaDecoder, MarkerAcceptedWithoutTheFlag) {
  const Bytes plain = Text(50000);
  const Decoded d = Decode(LzmaMember(plain, {}, true), plain.size(), false);
  EXPECT_EQ(d.result, InflateResult::kOk);
  EXPECT_TRUE(d.output == plain);
}

TEST(LzmaDecoder, OutputGoesOutInPiecesWithProgress) {
  const Bytes plain = Mixed(1000000);
  const Decoded d = Decode(LzmaMember(plain, {}, true), plain.size(), true, 8192);
  ASSERT_EQ(d.result, InflateResult::kOk);
  std::size_t total = 0;
  for (std::size_t n : d.pieces) {
    EXPECT_LE(n, kLzmaPieceBytes);
    total += n;
  }
  EXPECT_EQ(total, plain.size());
  EXPECT_GE(d.progressCalls, plain.size() / kLzmaPieceBytes);
}

TEST(LzmaDecoder, SizeThatDisagreesWithTheStreamFails) {
  const Bytes plain = Text(70000);
  const Bytes withMarker = LzmaMember(plain, {}, true);
  const Bytes withoutMarker = LzmaMember(plain, {}, false);
  struct Row {
    const char* what;
    const Bytes& member;
    std::uint64_t declared;
    bool endMarker;
  };
  const Row rows[] = {
      {"marker after the declared size", withMarker, plain.size() - 1, true},
      {"marker before the declared size", withMarker, plain.size() + 1, true},
      {"declared size beyond the marker, flag clear", withMarker, plain.size() + 1, false},
      {"stream goes on past the declared size", withoutMarker, plain.size() - 1, false},
      {"stream ends before the declared size", withoutMarker, plain.size() + 1, false},
      {"flag set, no marker", withoutMarker, plain.size(), true},
      {"declared empty", withoutMarker, 0, false},
  };
  for (const Row& row : rows) {
    const Decoded d = Decode(row.member, row.declared, row.endMarker);
    EXPECT_EQ(d.result, InflateResult::kBadData) << row.what;
    EXPECT_LE(d.output.size(), row.declared) << row.what;
  }
}

TEST(LzmaDecoder, CutStreamFails) {
  const Bytes plain = Mixed(200000);
  for (const bool endMarker : {true, false}) {
    const Bytes member = LzmaMember(plain, {}, endMarker);
    for (const std::size_t keep : {std::size_t{0}, std::size_t{4}, std::size_t{9}, std::size_t{12},
                                   member.size() / 2, member.size() - 1}) {
      const Bytes cut(member.begin(), member.begin() + static_cast<std::ptrdiff_t>(keep));
      const Decoded d = Decode(cut, plain.size(), endMarker, 7);
      EXPECT_EQ(d.result, InflateResult::kBadData) << "kept " << keep << " marker " << endMarker;
    }
  }
}

TEST(LzmaDecoder, BadHeaderFails) {
  const Bytes plain = Text(1000);
  const Bytes good = LzmaMember(plain, {}, true);
  struct Row {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  const Row rows[] = {
      {"properties size 4", 2, 4},
      {"properties size 261", 3, 1},
      {"properties byte 225 (pb 5)", 4, 225},
      {"range coder's first byte not 0", 9, 1},
  };
  for (const Row& row : rows) {
    Bytes member = good;
    member[row.at] = row.value;
    EXPECT_EQ(Decode(member, plain.size(), true).result, InflateResult::kBadData) << row.what;
  }
}

// The dictionary size in the header only bounds the distances: a 4 GiB claim
// on a small member decodes with a buffer of the member's size, and a stream of
// noise declared 4 GiB long fails at its first bad distance without the
// decoder allocating more than its output needs.
TEST(LzmaDecoder, HostileDictionarySizeAllocatesNothingItClaims) {
  const Bytes plain = Text(1024);
  Bytes member = LzmaMember(plain, {}, true);
  std::fill(member.begin() + 5, member.begin() + 9, 0xFF);
  g_largestNothrowArray = 0;
  Decoded d = Decode(member, plain.size(), true);
  EXPECT_EQ(d.result, InflateResult::kOk);
  EXPECT_TRUE(d.output == plain);
  EXPECT_LE(g_largestNothrowArray, 64u << 10);

  Bytes noise = Noise(1024, 5);
  noise[9] = 0;
  std::copy(member.begin(), member.begin() + 9, noise.begin());
  g_largestNothrowArray = 0;
  d = Decode(noise, 4ull << 30, true);
  EXPECT_EQ(d.result, InflateResult::kBadData);
  EXPECT_LE(g_largestNothrowArray, 2u << 20);
}

TEST(LzmaDecoder, CancelStopsWithinAPiece) {
  const Bytes plain = Mixed(2u << 20);
  const Bytes member = LzmaMember(plain, {}, true);
  const Decoded d = Decode(member, plain.size(), true, 8192, [] { return true; });
  EXPECT_EQ(d.result, InflateResult::kBadData);
  EXPECT_LE(d.output.size(), kLzmaPieceBytes);
}

}  // namespace
}  // namespace qrx
