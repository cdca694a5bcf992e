// Hand-made streams for the decoder's edge cases: stored lengths, block types,
// code sets that are incomplete or over-subscribed, the Deflate64 length and
// distance codes, flushing, progress, cancelling and the window across members.
#include <gtest/gtest.h>

#include <array>

#include "engine/decoding_table.h"
#include "engine/inflate_tables.h"
#include "inflate_test_util.h"

namespace qrx::test {
namespace {

// Canonical codes (RFC 1951, 3.2.2) for a list of lengths.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<unsigned>& lengths) {
  unsigned counts[17] = {};
  for (unsigned l : lengths) ++counts[l];
  counts[0] = 0;
  std::uint32_t next[17] = {};
  std::uint32_t code = 0;
  for (unsigned bits = 1; bits <= 16; ++bits) {
    code = (code + counts[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

// A dynamic block header (BFINAL, BTYPE 2) whose code-length code gives symbols
// 0..15 four bits each, followed by the literal/length and distance lengths.
void PutDynamicHeader(BitWriter& w, bool last, const std::vector<unsigned>& literalLengths,
                      const std::vector<unsigned>& distanceLengths) {
  w.Put(last ? 1 : 0, 1);
  w.Put(2, 2);
  w.Put(static_cast<unsigned>(literalLengths.size() - 257), 5);  // HLIT
  w.Put(static_cast<unsigned>(distanceLengths.size() - 1), 5);   // HDIST
  w.Put(15, 4);                                                  // HCLEN: all 19
  for (unsigned symbol : kCodeLengthOrder) w.Put(symbol < 16 ? 4 : 0, 3);
  for (unsigned l : literalLengths) w.PutCode(l, 4);
  for (unsigned l : distanceLengths) w.PutCode(l, 4);
}

Bytes Stored(const Bytes& data, bool last, unsigned complementXor = 0) {
  BitWriter w;
  w.Put(last ? 1 : 0, 1);
  w.Put(0, 2);
  w.AlignToByte();
  const unsigned length = static_cast<unsigned>(data.size());
  w.Put(length, 16);                              // LEN
  w.Put((~length ^ complementXor) & 0xFFFF, 16);  // NLEN
  for (auto b : data) w.PutByte(b);
  return w.Finish();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(InflateEdge, StoredLengthMustMatchItsComplement) {
  const Bytes five = {1, 2, 3, 4, 5};
  Decoded good = Decode(Stored(five, true));  // LEN 5, NLEN 0xFFFA
  EXPECT_EQ(good.result, InflateResult::kOk);
  EXPECT_EQ(good.output, five);
  Decoded bad = Decode(Stored(five, true, 1));  // NLEN 0xFFFB
  EXPECT_EQ(bad.result, InflateResult::kBadData);
  // A stored block whose bytes are cut short.
  Bytes cut = Stored(five, true);
  cut.pop_back();
  EXPECT_EQ(Decode(cut).result, InflateResult::kBadData);
}

TEST(InflateEdge, BlockTypeThreeIsABadCode) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(3, 2);
  EXPECT_EQ(Decode(w.Finish()).result, InflateResult::kBadCode);
}

TEST(InflateEdge, EmptyInputAndEveryTruncationFail) {
  EXPECT_EQ(Decode({}).result, InflateResult::kBadData);
  const Bytes data = TextLike(3000, 9);
  for (int level : {0, 1, 9}) {
    const Bytes stream = ZlibRawDeflate(data, level);
    for (std::size_t size = 0; size < stream.size(); ++size) {
      const Bytes prefix(stream.begin(), stream.begin() + static_cast<long>(size));
      for (std::size_t piece : {0, 1}) {
        ASSERT_EQ(Decode(prefix, false, piece).result, InflateResult::kBadData)
            << "level " << level << " cut at " << size << " piece " << piece;
      }
    }
  }
}

TEST(InflateEdge, OverSubscribedCodesAreRefused) {
  {  // code-length code: three codes of one bit
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(0, 5);
    w.Put(0, 5);
    w.Put(0, 4);  // HCLEN 4: symbols 16, 17, 18, 0
    w.Put(1, 3);
    w.Put(1, 3);
    w.Put(1, 3);
    w.Put(0, 3);
    EXPECT_EQ(Decode(w.Finish()).result, InflateResult::kBadCode);
  }
  {  // literal/length code: three codes of one bit
    std::vector<unsigned> literal(257, 0);
    literal[65] = literal[66] = literal[256] = 1;
    BitWriter w;
    PutDynamicHeader(w, true, literal, {1, 1});
    EXPECT_EQ(Decode(w.Finish()).result, InflateResult::kBadCode);
  }
}

TEST(InflateEdge, IncompleteCodes) {
  // Literals 'a', 'b', end of block and length code 257 (3 bytes), two bits each.
  std::vector<unsigned> literal(258, 0);
  literal['a'] = literal['b'] = literal[256] = literal[257] = 2;
  const auto codes = CanonicalCodes(literal);
  const auto put = [&](BitWriter& w, unsigned symbol) { w.PutCode(codes[symbol], literal[symbol]); };
  {  // one distance code of length 2: incomplete, accepted
    BitWriter w;
    PutDynamicHeader(w, true, literal, {2});
    put(w, 'a');
    put(w, 'b');
    put(w, 257);
    w.PutCode(0, 2);  // distance code 0: distance 1
    put(w, 256);
    const Decoded d = Decode(w.Finish());
    EXPECT_EQ(d.result, InflateResult::kOk);
    EXPECT_EQ(d.output, (Bytes{'a', 'b', 'b', 'b', 'b'}));
  }
  {  // the unused distance code of that incomplete set is invalid
    BitWriter w;
    PutDynamicHeader(w, true, literal, {2});
    put(w, 'a');
    put(w, 257);
    w.PutCode(3, 2);
    EXPECT_EQ(Decode(w.Finish()).result, InflateResult::kBadData);
  }
  {  // an incomplete literal/length code is refused
    std::vector<unsigned> incomplete = literal;
    incomplete[257] = 0;
    BitWriter w;
    PutDynamicHeader(w, true, incomplete, {1, 1});
    EXPECT_EQ(Decode(w.Finish()).result, InflateResult::kBadData);
  }
  {  // one literal/length code of one bit is complete enough: just an end of block
    std::vector<unsigned> only(257, 0);
    only[256] = 1;
    BitWriter w;
    PutDynamicHeader(w, true, only, {0});  // and no distance codes at all
    w.PutCode(0, 1);
    const Decoded d = Decode(w.Finish());
    EXPECT_EQ(d.result, InflateResult::kOk);
    EXPECT_TRUE(d.output.empty());
  }
  {  // no distance codes while a length code is used
    BitWriter w;
    PutDynamicHeader(w, true, literal, {0});
    put(w, 'a');
    put(w, 257);
    EXPECT_EQ(Decode(w.Finish()).result, InflateResult::kBadData);
  }
}

// Streams long enough for the fast loop, with the code sets it is least used to:
// distance codes all longer than its table's width, and none at all.
TEST(InflateEdge, FastLoopTakesLongDistanceCodesAndBlocksWithoutThem) {
  std::vector<unsigned> literal(258, 0);
  literal['a'] = literal['b'] = literal[256] = literal[257] = 2;
  const auto codes = CanonicalCodes(literal);
  const auto put = [&](BitWriter& w, unsigned symbol) { w.PutCode(codes[symbol], literal[symbol]); };
  for (std::size_t piece : {std::size_t{0}, std::size_t{7}}) {
    {  // distance codes 0 and 1 (distances 1 and 2) of 12 bits each: incomplete, accepted
      std::vector<unsigned> distance = {12, 12};
      const auto distanceCodes = CanonicalCodes(distance);
      BitWriter w;
      PutDynamicHeader(w, true, literal, distance);
      Bytes expected;
      for (int i = 0; i < 300; ++i) {
        const unsigned symbol = i % 3 == 0 ? 'a' : 'b';
        put(w, symbol);
        expected.push_back(static_cast<std::uint8_t>(symbol));
        put(w, 257);  // 3 bytes from 1 or 2 back
        const unsigned code = i % 2;
        w.PutCode(distanceCodes[code], 12);
        for (int k = 0; k < 3; ++k) expected.push_back(expected[expected.size() - 1 - code]);
      }
      put(w, 256);
      const Decoded d = Decode(w.Finish(), false, piece);
      EXPECT_EQ(d.result, InflateResult::kOk) << piece;
      EXPECT_EQ(d.output, expected) << piece;
    }
    {  // no distance codes: literals decode, the first length code is bad data
      for (bool withLength : {false, true}) {
        BitWriter w;
        PutDynamicHeader(w, true, literal, {0});
        for (int i = 0; i < 400; ++i) put(w, i % 5 == 0 ? 'b' : 'a');
        if (withLength) {
          put(w, 257);
          w.Put(0, 16);
        }
        put(w, 256);
        const Decoded d = Decode(w.Finish(), false, piece);
        EXPECT_EQ(d.result, withLength ? InflateResult::kBadData : InflateResult::kOk) << piece;
        if (!withLength) {
          EXPECT_EQ(d.output.size(), 400u);
        }
      }
    }
  }
}

// A 258-byte match that the fast loop starts as late as it may in the decoder's
// output area (4 x 65,536 bytes) ends exactly at the area's end; the literals
// after it go through the careful path, which must slide the area first instead
// of writing behind it (a fault only the ASan build sees as a crash).
TEST(InflateEdge, MatchEndingAtTheOutputAreasEndThenLiterals) {
  constexpr std::size_t kArea = 4 * 65536;
  const std::size_t matches = (kArea - 16) / 258;       // 1016
  const std::size_t leading = kArea - matches * 258;    // literals before them: 16
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);  // fixed codes
  Bytes expected;
  for (std::size_t i = 0; i < leading; ++i) {
    w.PutFixedSymbol('a' + i % 16);
    expected.push_back(static_cast<std::uint8_t>('a' + i % 16));
  }
  for (std::size_t m = 0; m < matches; ++m) {
    w.PutFixedSymbol(285);  // length 258
    w.PutCode(7, 5);        // distance code 7: 13 + 2 extra bits
    w.Put(3, 2);            // distance 16
    for (int k = 0; k < 258; ++k) expected.push_back(expected[expected.size() - 16]);
  }
  for (int i = 0; i < 300; ++i) {
    w.PutFixedSymbol('z');
    expected.push_back('z');
  }
  w.PutFixedSymbol(256);
  ASSERT_EQ(expected.size(), kArea + 300);
  const Decoded d = Decode(w.Finish());
  EXPECT_EQ(d.result, InflateResult::kOk);
  EXPECT_TRUE(d.output == expected);
  ReleaseFixedTables();
}

// Code-length code of symbols 0, 1, 16 and 18, two bits each (codes 00, 01, 10, 11),
// then the code lengths, written as (symbol, extra bits, extra value) steps.
Bytes RepeatStream(const std::vector<std::array<unsigned, 3>>& steps) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  w.Put(0, 5);   // HLIT: 257 literal/length codes
  w.Put(0, 5);   // HDIST: 1 distance code
  w.Put(14, 4);  // HCLEN: 18 code-length codes, up to symbol 1
  for (int i = 0; i < 18; ++i) {
    const unsigned symbol = kCodeLengthOrder[i];
    w.Put(symbol == 0 || symbol == 1 || symbol == 16 || symbol == 18 ? 2 : 0, 3);
  }
  for (const auto& step : steps) {
    const unsigned code = step[0] == 0 ? 0 : step[0] == 1 ? 1 : step[0] == 16 ? 2 : 3;
    w.PutCode(code, 2);
    w.Put(step[2], step[1]);
  }
  // Data: literal 3 (code 0), end of block (code 1).
  w.PutCode(0, 1);
  w.PutCode(1, 1);
  return w.Finish();
}

TEST(InflateEdge, CodeLengthRepeatsStayInside) {
  // Lengths: 0 0 0, literal 3 one bit, zeros up to 255, end of block one bit, one
  // distance code of one bit.
  const std::vector<std::array<unsigned, 3>> good = {
      {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {18, 7, 127}, {18, 7, 103}, {1, 0, 0}, {1, 0, 0}};
  const Decoded d = Decode(RepeatStream(good));
  ASSERT_EQ(d.result, InflateResult::kOk);
  EXPECT_EQ(d.output, Bytes{3});
  // 16 first has no previous length to repeat (even though zeros would fit).
  std::vector<std::array<unsigned, 3>> repeatFirst = good;
  repeatFirst.erase(repeatFirst.begin(), repeatFirst.begin() + 3);
  repeatFirst.insert(repeatFirst.begin(), {16, 2, 0});
  EXPECT_EQ(Decode(RepeatStream(repeatFirst)).result, InflateResult::kBadData);
  // A repeat that runs past the last length (3 copies where 1 is left).
  std::vector<std::array<unsigned, 3>> overrun = good;
  overrun.back() = {16, 2, 0};
  EXPECT_EQ(Decode(RepeatStream(overrun)).result, InflateResult::kBadData);
}

// Fixed block: `prefix` data stored first, then length code 285 with its extra
// bits all ones and distance code `distanceCode` with `distanceExtra`.
Bytes LongMatchStream(const Bytes& prefix, unsigned distanceCode, unsigned distanceExtra) {
  Bytes stream;
  for (std::size_t at = 0; at < prefix.size(); at += 65535) {
    const Bytes part(prefix.begin() + static_cast<long>(at),
                     prefix.begin() + static_cast<long>(std::min(prefix.size(), at + 65535)));
    stream = Concat({stream, Stored(part, false)});
  }
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  w.PutFixedSymbol(285);
  w.Put(0xFFFF, 16);          // Deflate64: length 3 + 65535; Deflate reads no extra bits
  w.PutCode(distanceCode, 5);
  w.Put(distanceExtra, 14);
  w.PutFixedSymbol(256);
  return Concat({stream, w.Finish()});
}

TEST(InflateEdge, LengthCode285AndDistanceCodes30And31) {
  const Bytes prefix = Random(65536, 5);
  {  // Deflate64: 65538 bytes from 65536 back
    const Decoded d = Decode(LongMatchStream(prefix, 31, 0x3FFF), true);
    ASSERT_EQ(d.result, InflateResult::kOk);
    Bytes expected = Concat({prefix, prefix});
    expected.push_back(prefix[0]);
    expected.push_back(prefix[1]);
    EXPECT_EQ(d.output, expected);
  }
  {  // Deflate: code 285 is 258 with no extra bits, and the ones that follow read as
     // distance code 31, which Deflate does not have
    EXPECT_EQ(Decode(LongMatchStream(prefix, 31, 0x3FFF), false).result, InflateResult::kBadData);
  }
  {  // Deflate64 distance code 30 with no extra bits: 32769 back
    const Decoded d = Decode(LongMatchStream(prefix, 30, 0), true);
    ASSERT_EQ(d.result, InflateResult::kOk);
    ASSERT_EQ(d.output.size(), 65536u + 65538u);
    for (std::size_t i = 65536; i < d.output.size(); ++i) {
      ASSERT_EQ(d.output[i], d.output[i - 32769]) << i;
    }
  }
  {  // Deflate, fixed codes: distance codes 30 and 31 are invalid
    for (unsigned code : {30u, 31u}) {
      BitWriter w;
      w.Put(1, 1);
      w.Put(1, 2);
      w.PutFixedSymbol('x');
      w.PutFixedSymbol(257);
      w.PutCode(code, 5);
      w.Put(0, 14);
      w.PutFixedSymbol(256);
      const Bytes stream = w.Finish();
      EXPECT_EQ(Decode(stream, false).result, InflateResult::kBadData) << code;
      EXPECT_EQ(Decode(stream, true).result, InflateResult::kOk) << code;
    }
  }
  ReleaseFixedTables();
}

// Literals only, in one fixed block: every code is one output byte.
Bytes LiteralBlock(const Bytes& data) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  for (auto b : data) w.PutFixedSymbol(b);
  w.PutFixedSymbol(256);
  return w.Finish();
}

TEST(InflateEdge, FlushesWholeWindowsThenTheRest) {
  const Bytes data = TextLike(200000, 6);
  MemoryInflateHost host(nullptr, 0);
  const Bytes stream = ZlibRawDeflate(data, 6);
  host.Reset(stream.data(), stream.size());
  ASSERT_EQ(Inflate(host, false), InflateResult::kOk);
  EXPECT_EQ(host.output, data);
  EXPECT_EQ(host.flushSizes, (std::vector<std::size_t>{65536, 65536, 65536, 200000 - 3 * 65536}));
}

TEST(InflateEdge, ProgressOncePerBlockAndPumpEvery65536Codes) {
  const Bytes a = Random(1000, 7);
  const Bytes b = Random(300000, 8);
  const Bytes stream = Concat({Stored(a, false), Stored(a, false), LiteralBlock(b)});
  MemoryInflateHost host(stream.data(), stream.size());
  ASSERT_EQ(Inflate(host, false), InflateResult::kOk);
  EXPECT_EQ(host.output, Concat({a, a, b}));
  EXPECT_EQ(host.progressCalls, 3u);
  EXPECT_EQ(host.pumpCalls, 300001 / 65536);       // 300000 literals and the end of block
  EXPECT_EQ(host.cancelTests, 3u + 300001 / 65536);
}

TEST(InflateEdge, CancelStopsWithin65536Codes) {
  const Bytes data = Random(4 << 20, 10);
  const Bytes stream = LiteralBlock(data);
  for (std::size_t cancelAt : {1, 5}) {
    for (std::size_t piece : {0, 8192}) {
      MemoryInflateHost host(stream.data(), stream.size(), piece);
      std::size_t tests = 0;
      host.onCancelTest = [&] { return ++tests == cancelAt; };
      EXPECT_EQ(Inflate(host, false), InflateResult::kBadData);
      // cancelAt tests, one per 65536 literals, and nothing decoded after the last
      EXPECT_EQ(tests, cancelAt);
      EXPECT_EQ(host.pumpCalls, cancelAt);
      EXPECT_EQ(host.output.size(), cancelAt * 65536);
      EXPECT_EQ(host.progressCalls, 0u);
      EXPECT_TRUE(std::equal(host.output.begin(), host.output.end(), data.begin()));
    }
  }
  ReleaseFixedTables();
}

TEST(InflateEdge, WindowCarriesOverToTheNextMember) {
  const Bytes first = Random(70000, 11);
  const Bytes firstStream = ZlibRawDeflate(first, 6);
  MemoryInflateHost host(firstStream.data(), firstStream.size());
  ASSERT_EQ(Inflate(host, false), InflateResult::kOk);
  // Second member: starts at window position 0 and copies 10 bytes from 100 back,
  // that is from the end of the window the first member left.
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  w.PutFixedSymbol(264);  // length 10
  w.PutCode(13, 5);       // distance 97 + 2 bits
  w.Put(3, 6);            // code 13 has 6 extra bits: 97 + 3 = 100
  w.PutFixedSymbol(256);
  const Bytes second = w.Finish();
  host.output.clear();
  host.Reset(second.data(), second.size());
  ASSERT_EQ(Inflate(host, false), InflateResult::kOk);
  // Window position 65436 held byte 65436 of the first member.
  EXPECT_EQ(host.output, Bytes(first.begin() + 65436, first.begin() + 65446));

  // On a fresh window the same member copies zeros.
  MemoryInflateHost fresh(second.data(), second.size());
  ASSERT_EQ(Inflate(fresh, false), InflateResult::kOk);
  EXPECT_EQ(fresh.output, Bytes(10, 0));
  ReleaseFixedTables();
}

// The window a member leaves, as a 64 KiB circular buffer starting at position 0
// over `before` would hold it: position p has the last byte written at an offset
// with the same remainder, or what it held before.
Bytes CircularWindowAfter(const Bytes& before, const Bytes& written) {
  Bytes window = before;
  for (std::size_t i = 0; i < written.size(); ++i) window[i % 65536] = written[i];
  return window;
}

// A second member, Deflate64, that starts by copying from the window the first
// one left: 300 bytes from 65,536 back, 10 from 1 back, 258 from 40,000 back.
TEST(InflateEdge, WindowCarriesOverAfterMembersOfEverySize) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  w.PutFixedSymbol(285);  // Deflate64: 3 + 16 extra bits
  w.Put(297, 16);
  w.PutCode(31, 5);       // 49153 + 14 extra bits
  w.Put(16383, 14);
  w.PutFixedSymbol(264);  // length 10
  w.PutCode(0, 5);        // distance 1
  w.PutFixedSymbol(284);  // 227 + 5 extra bits: 258 (Deflate64 keeps 284)
  w.Put(31, 5);
  w.PutCode(30, 5);       // Deflate64: 32769 + 14 extra bits: 40000
  w.Put(40000 - 32769, 14);
  w.PutFixedSymbol(256);
  const Bytes second = w.Finish();
  // Output sizes around the window, the decoder's output area (four windows)
  // and beyond, so that the window is left from every state of the buffer.
  for (std::size_t size : {0u, 100u, 65536u, 70000u, 262144u, 262145u, 300000u, 600001u}) {
    const Bytes first = TextLike(size, static_cast<unsigned>(size % 97));
    const Bytes firstStream = ZlibRawDeflate(first, 6);
    MemoryInflateHost host(firstStream.data(), firstStream.size(), 8192);
    ASSERT_EQ(Inflate(host, true), InflateResult::kOk) << size;
    ASSERT_EQ(host.output, first) << size;
    const Bytes window = CircularWindowAfter(Bytes(65536, 0), first);
    Bytes expected;
    for (std::size_t i = 0; i < 300; ++i) expected.push_back(i < 65536 ? window[i] : expected[i - 65536]);
    for (int i = 0; i < 10; ++i) expected.push_back(expected.back());
    for (int i = 0; i < 258; ++i) {
      const std::size_t at = expected.size();
      expected.push_back(at >= 40000 ? expected[at - 40000] : window[65536 - 40000 + at]);
    }
    host.output.clear();
    host.Reset(second.data(), second.size());
    ASSERT_EQ(Inflate(host, true), InflateResult::kOk) << size;
    EXPECT_EQ(host.output, expected) << size;
  }
  ReleaseFixedTables();
}

TEST(InflateEdge, UnusedInputAfterTheStreamIsGivenBack) {
  const Bytes data = TextLike(50000, 12);
  const Bytes stream = ZlibRawDeflate(data, 9);
  const Bytes padded = Concat({stream, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  for (std::size_t piece : {0, 1, 8192}) {
    MemoryInflateHost host(padded.data(), padded.size(), piece);
    ASSERT_EQ(Inflate(host, false), InflateResult::kOk);
    EXPECT_EQ(host.output, data);
    EXPECT_EQ(host.consumed, stream.size()) << piece;
  }
}

TEST(DecodingTable, ResultsAndWidths) {
  const std::uint16_t bases[2] = {3, 4};
  const std::uint8_t extra[2] = {0, 99};
  struct Case {
    std::vector<std::uint8_t> lengths;
    unsigned simpleCount;
    TableResult result;
    int width;
  };
  const Case cases[] = {
      {{0, 0, 0}, 3, TableResult::kComplete, 0},    // empty
      {{1, 0, 0}, 3, TableResult::kComplete, 1},    // one 1-bit code
      {{2, 0, 0}, 3, TableResult::kIncomplete, 2},  // one 2-bit code
      {{1, 1, 1}, 3, TableResult::kBad, 0},         // over-subscribed
      {{1, 2, 2}, 3, TableResult::kComplete, 2},    // lowered to the longest
      {{17, 0, 0}, 3, TableResult::kBad, 0},        // longer than 16 bits
  };
  for (const Case& c : cases) {
    DecodingTable* table = nullptr;
    int width = 7;
    EXPECT_EQ(BuildDecodingTable(c.lengths.data(), static_cast<unsigned>(c.lengths.size()),
                                 c.simpleCount, bases, extra, &table, &width),
              c.result);
    if (c.result <= TableResult::kIncomplete) {
      EXPECT_EQ(width, c.width);
    }
    FreeDecodingTable(table);
  }
  // Symbols from simpleCount on take base and extra bits; 99 marks them invalid.
  const std::uint8_t lengths[3] = {1, 2, 2};
  DecodingTable* table = nullptr;
  int width = 2;
  ASSERT_EQ(BuildDecodingTable(lengths, 3, 1, bases, extra, &table, &width), TableResult::kComplete);
  EXPECT_EQ(EntryOp(table->entries[0]), kOpLiteral);  // symbol 0, code 0
  EXPECT_EQ(EntryBits(table->entries[0]), 1u);
  EXPECT_EQ(table->entries[2], table->entries[0]);
  EXPECT_EQ(table->entries[1], MakeEntry(0, 2, 3));   // symbol 1, code 10 reversed
  EXPECT_EQ(EntryOp(table->entries[3]), kOpInvalid);  // symbol 2: extra 99
  FreeDecodingTable(table);
}

// 16-bit codes and the cut at the end-of-block length give more than two levels;
// every code must still be found with its exact length.
TEST(DecodingTable, DeepCodesResolveThroughEveryLevel) {
  std::vector<std::uint8_t> lengths(288, 0);
  // Lengths 1..15 once each for symbols 0..14, then two of 16: a complete code.
  for (unsigned s = 0; s < 15; ++s) lengths[s] = static_cast<std::uint8_t>(s + 1);
  lengths[15] = 16;
  lengths[256] = 16;
  std::vector<unsigned> asUnsigned(lengths.begin(), lengths.end());
  const auto codes = CanonicalCodes(asUnsigned);
  for (bool cut : {true, false}) {
    DecodingTable* table = nullptr;
    int width = 9;
    const auto& method = MethodTables(false);
    const TableResult result =
        cut ? BuildDecodingTable(lengths.data(), 288, 257, method.lengthBases,
                                 method.lengthExtraBits, &table, &width)
            : BuildDecodingTableUncut(lengths.data(), 288, 257, method.lengthBases,
                                      method.lengthExtraBits, &table, &width);
    ASSERT_EQ(result, TableResult::kComplete);
    for (unsigned s = 0; s < 288; ++s) {
      if (lengths[s] == 0) continue;
      // Bits as the decoder sees them: the code reversed, least-significant first.
      std::uint32_t bits = 0;
      for (unsigned i = 0; i < lengths[s]; ++i) bits |= ((codes[s] >> (lengths[s] - 1 - i)) & 1) << i;
      unsigned used = 0;
      unsigned levelWidth = static_cast<unsigned>(width);
      DecodingEntry e = table->entries[bits & ((1u << levelWidth) - 1)];
      while (EntryOp(e) >= kOpLinkFirst && EntryOp(e) <= kOpLinkLast) {
        used += EntryBits(e);
        levelWidth = EntryOp(e) - kOpLiteral;
        e = table->entries[EntryValue(e) + ((bits >> used) & ((1u << levelWidth) - 1))];
      }
      used += EntryBits(e);
      EXPECT_EQ(used, lengths[s]) << "symbol " << s << " cut " << cut;
      if (s < 256) {
        EXPECT_EQ(EntryOp(e), kOpLiteral);
        EXPECT_EQ(EntryValue(e), s);
      } else {
        EXPECT_EQ(EntryOp(e), kOpEndOfBlock);
      }
    }
    FreeDecodingTable(table);
  }
}

}  // namespace
}  // namespace qrx::test
