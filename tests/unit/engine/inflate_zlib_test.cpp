// Differential tests: streams made by zlib at every level, strategy and window
// size decode to the original bytes, whole and in small pieces of input.
#include <gtest/gtest.h>

#include "engine/inflate_tables.h"
#include "foundation/cpu_features.h"
#include "inflate_test_util.h"

namespace qrx::test {
namespace {

struct Sample {
  const char* name;
  Bytes data;
};

std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  samples.push_back({"empty", {}});
  samples.push_back({"one byte", {0x41}});
  samples.push_back({"text 300 KB", TextLike(300000, 1)});
  samples.push_back({"random 100 KB", Random(100000, 2)});
  samples.push_back({"zeros 1 MB", Bytes(1 << 20, 0)});   // distance-1 runs, longest matches
  Bytes mixed = TextLike(70000, 3);
  Bytes noise = Random(20000, 4);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  for (int i = 0; i < 5000; ++i) mixed.push_back(static_cast<std::uint8_t>(i % 7));  // short periods
  Bytes again = TextLike(70000, 3);
  mixed.insert(mixed.end(), again.begin(), again.end());  // matches reaching far back
  samples.push_back({"mixed", mixed});
  return samples;
}

TEST(InflateZlib, EveryLevelAndStrategyDecodesToTheOriginal) {
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const Sample& sample : Samples()) {
    for (int strategy : strategies) {
      for (int level = 0; level <= 9; ++level) {
        const Bytes stream = ZlibRawDeflate(sample.data, level, strategy);
        const Decoded decoded = Decode(stream);
        ASSERT_EQ(decoded.result, InflateResult::kOk)
            << sample.name << " level " << level << " strategy " << strategy;
        ASSERT_EQ(decoded.output, sample.data)
            << sample.name << " level " << level << " strategy " << strategy;
      }
    }
  }
  ReleaseFixedTables();
}

TEST(InflateZlib, SmallWindowsAndMemoryLevels) {
  const Bytes data = Samples()[5].data;
  for (int windowBits = 9; windowBits <= 15; ++windowBits) {
    for (int memLevel : {1, 9}) {
      const Bytes stream = ZlibRawDeflate(data, 9, Z_DEFAULT_STRATEGY, windowBits, memLevel);
      const Decoded decoded = Decode(stream);
      ASSERT_EQ(decoded.result, InflateResult::kOk) << windowBits << " " << memLevel;
      ASSERT_EQ(decoded.output, data) << windowBits << " " << memLevel;
    }
  }
}

// Runs with a period of 1..17 bytes: overlapping matches at every short distance,
// as long ones (258) and short ones (level 1 and Z_RLE find them differently).
TEST(InflateZlib, ShortPeriodsCopyTheirPattern) {
  for (std::size_t period = 1; period <= 17; ++period) {
    Bytes data = Random(100, static_cast<unsigned>(period));
    const Bytes unit = Random(period, static_cast<unsigned>(100 + period));
    for (int i = 0; i < 3000; ++i) data.push_back(unit[static_cast<std::size_t>(i) % period]);
    for (int run = 1; run < 40; ++run) {  // runs of every length, each after a break
      data.push_back(static_cast<std::uint8_t>(run * 37));
      for (int i = 0; i < run; ++i) data.push_back(unit[static_cast<std::size_t>(i) % period]);
    }
    for (int level : {1, 6, 9}) {
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_RLE}) {
        const Decoded decoded = Decode(ZlibRawDeflate(data, level, strategy));
        ASSERT_EQ(decoded.result, InflateResult::kOk) << period << " " << level;
        ASSERT_EQ(decoded.output, data) << period << " " << level << " " << strategy;
      }
    }
  }
}

// The fast loop is built for the baseline instruction set and for BMI2; the
// processor's choice runs everywhere else, the baseline form runs here too.
TEST(InflateZlib, BothFastLoopFormsDecodeToTheOriginal) {
  for (bool portable : {true, false}) {
    ForcePortableCode(portable);
    for (const Sample& sample : Samples()) {
      for (int level : {1, 6, 9}) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_RLE, Z_FIXED}) {
          const Decoded decoded = Decode(ZlibRawDeflate(sample.data, level, strategy));
          EXPECT_EQ(decoded.result, InflateResult::kOk) << sample.name << " " << portable;
          EXPECT_TRUE(decoded.output == sample.data) << sample.name << " " << level << " " << portable;
        }
      }
    }
  }
  ForcePortableCode(false);
  ReleaseFixedTables();
}

// Pieces of 1, 7 and 8192 bytes keep the careful path busy at every boundary.
TEST(InflateZlib, InputInPiecesOfAnySize) {
  for (const Sample& sample : Samples()) {
    for (int level : {0, 1, 6, 9}) {
      const Bytes stream = ZlibRawDeflate(sample.data, level);
      for (std::size_t piece : {1, 7, 8192}) {
        const Decoded decoded = Decode(stream, false, piece);
        ASSERT_EQ(decoded.result, InflateResult::kOk) << sample.name << " " << level << " " << piece;
        ASSERT_EQ(decoded.output, sample.data) << sample.name << " " << level << " " << piece;
      }
    }
  }
  ReleaseFixedTables();
}

}  // namespace
}  // namespace qrx::test
