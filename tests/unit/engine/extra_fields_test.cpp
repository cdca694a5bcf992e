/*
 * Builds ZIP extra fields and end records byte by byte and checks what the engine's parsers take
 * from them and what they refuse. The extra-field tests write little-endian values into a vector,
 * normally wrap them with Block, and pass the parser a pointer and a length. Several outputs start
 * from known values, so a field the parser must leave alone shows up as unchanged. The end-record
 * test sets raw bytes by offset instead, and needs ParseEndRecord first because
 * MergeZip64EndRecord updates its result.
 */
#include "engine/extra_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qrx {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
void Put64(Bytes& b, std::uint64_t v) { Put32(b, static_cast<std::uint32_t>(v)); Put32(b, v >> 32); }
// Tag, length, then data. The length goes through Put16, so data must stay within 65535 bytes or
// the header would no longer match it.
void Block(Bytes& b, unsigned tag, const Bytes& data) {
  Put16(b, tag);
  Put16(b, static_cast<unsigned>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

TEST(ExtraFields, Zip64TakesOnlyTheMarkedFieldsInOrder) {
  Bytes data;
  Put64(data, 0x100000000ull);  // compressed size (uncompressed is not marked)
  Put64(data, 0x200000000ull);  // local header offset
  Put32(data, 7);               // disk
  Bytes extra;
  Block(extra, 0x0001, data);
  // The size is not marked, so the first eight bytes must land in packedSize; a parser that used
  // fixed positions would put them in size.
  Zip64Values v;
  v.wantPackedSize = v.wantOffset = v.wantDisk = true;
  ASSERT_TRUE(ApplyZip64Extra(extra.data(), extra.size(), false, v));
  EXPECT_EQ(v.size, 0u);
  EXPECT_EQ(v.packedSize, 0x100000000ull);
  EXPECT_EQ(v.offset, 0x200000000ull);
  EXPECT_EQ(v.disk, 7u);

  // A local header never takes offset or disk, and a short block stops early.
  Zip64Values local;
  local.wantSize = local.wantPackedSize = local.wantOffset = true;
  Bytes shortData;
  Put64(shortData, 5);
  Bytes shortExtra;
  Block(shortExtra, 0x0001, shortData);
  // Eight bytes satisfy only the first marked field. Running out of data after that still counts
  // as success, and packedSize keeps its zero.
  ASSERT_TRUE(ApplyZip64Extra(shortExtra.data(), shortExtra.size(), true, local));
  EXPECT_EQ(local.size, 5u);
  EXPECT_EQ(local.packedSize, 0u);
}

TEST(ExtraFields, BlockOverrunningTheFieldEndsTheWalk) {
  Bytes extra;
  Put16(extra, 0x0017);
  Put16(extra, 10);  // claims 10 bytes, only 2 follow
  Put16(extra, 0);
  EXPECT_FALSE(HasExtraBlock(extra.data(), extra.size(), 0x0017));
  Bytes good;
  Block(good, 0x1234, {1, 2});
  // An empty block is still a block. It is found only by stepping over the first one, 4 header
  // bytes plus 2 of data, to offset 6.
  Block(good, 0x0017, {});
  EXPECT_TRUE(HasExtraBlock(good.data(), good.size(), 0x0017));
  EXPECT_FALSE(HasExtraBlock(good.data(), 3, 0x1234));  // fewer than 4 bytes: no block
}

TEST(ExtraFields, TimestampFlagsSelectTimesInOrder) {
  std::uint64_t m = 11, a = 22, c = 33;
  Bytes data{0x02};  // access time only
  Put32(data, 1000);
  Bytes extra;
  Block(extra, 0x5455, data);
  // Flag 0x02 has only the second bit set, so the single value goes to a, while m and c keep 11
  // and 33.
  ASSERT_TRUE(ReadTimeExtras(extra.data(), extra.size(), m, a, c));
  EXPECT_EQ(m, 11u);
  EXPECT_EQ(a, UnixTimeToTime(1000));
  EXPECT_EQ(c, 33u);

  // Central directory form: flags promise three times but only one follows.
  Bytes central{0x07};
  Put32(central, 5);
  Bytes extra2;
  Block(extra2, 0x5455, central);
  m = a = c = 0;
  ASSERT_TRUE(ReadTimeExtras(extra2.data(), extra2.size(), m, a, c));
  EXPECT_EQ(m, UnixTimeToTime(5));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(c, 0u);
}

TEST(ExtraFields, NtfsTimesAreFileTimesTimesHundred) {
  Bytes data;
  Put32(data, 0);   // reserved
  Put16(data, 1);   // attribute tag
  Put16(data, 24);  // attribute size
  Put64(data, 1000);
  Put64(data, 2000);
  Put64(data, 3000);
  Bytes extra;
  Block(extra, 0x000A, data);
  std::uint64_t m = 0, a = 0, c = 0;
  ASSERT_TRUE(ReadTimeExtras(extra.data(), extra.size(), m, a, c));
  // A file time counts units of 100 ns, so 1000 becomes 100000 ns.
  EXPECT_EQ(m, 100000u);
  EXPECT_EQ(a, 200000u);
  EXPECT_EQ(c, 300000u);
  // Both time sources must share one scale, nanoseconds since 1601, so the Unix epoch itself is
  // not zero.
  EXPECT_EQ(UnixTimeToTime(0), 11644473600ull * 1000000000ull);
}

TEST(ExtraFields, UnicodePathNeedsMatchingCrc) {
  Bytes data{1};
  Put32(data, 0xDEADBEEF);
  for (char ch : std::string("\xC3\xA9t\xC3\xA9.txt")) data.push_back(static_cast<std::uint8_t>(ch));
  Bytes extra;
  Block(extra, 0x7075, data);
  std::string name;
  // The CRC passed in must equal the one stored ahead of the name; otherwise the block is ignored.
  EXPECT_FALSE(ReadUnicodePathExtra(extra.data(), extra.size(), 0x12345678, name));
  ASSERT_TRUE(ReadUnicodePathExtra(extra.data(), extra.size(), 0xDEADBEEF, name));
  EXPECT_EQ(name, "\xC3\xA9t\xC3\xA9.txt");
}

TEST(ExtraFields, AesNeedsVendorAndStrength) {
  struct Case { Bytes data; bool present; bool ae1; int strength; int method; };
  const Case cases[] = {
      {{0x02, 0x00, 'A', 'E', 0x03, 0x08, 0x00}, true, false, 3, 8},
      {{0x01, 0x00, 'A', 'E', 0x01, 0x00, 0x00}, true, true, 1, 0},
      {{0x02, 0x00, 'A', 'F', 0x03, 0x08, 0x00}, false, false, 0, 0},  // vendor id
      {{0x02, 0x00, 'A', 'E', 0x04, 0x08, 0x00}, false, false, 0, 0},  // strength
      {{0x02, 0x00, 'A', 'E', 0x03, 0x08}, false, false, 0, 0},        // too short
  };
  for (const Case& c : cases) {
    Bytes extra;
    Block(extra, 0x9901, c.data);
    // Fresh for each case, so the zero values expected for refused blocks show that nothing was
    // stored before the refusal.
    AesEntryInfo aes;
    EXPECT_EQ(ReadAesExtra(extra.data(), extra.size(), aes), c.present);
    EXPECT_EQ(aes.isAe1, c.ae1);
    EXPECT_EQ(aes.strength, c.strength);
    EXPECT_EQ(aes.actualMethod, c.method);
  }
}

TEST(EndRecords, Zip64RecordThatDisagreesIsIgnored) {
  // Both records keep zero signature bytes, so this test relies on neither function checking them.
  Bytes end(22, 0);
  end[8] = end[10] = 3;  // entries: 3 (not take-from-ZIP64)
  end[12] = end[13] = end[14] = end[15] = 0xFF;  // size from ZIP64
  EndRecordInfo info = ParseEndRecord(end.data());
  ASSERT_EQ(info.centralDirSize, 0xFFFFFFFFu);
  Bytes z64(60, 0);
  z64[24] = 3;
  z64[32] = 4;  // total entries 4 != 3
  z64[40] = 0x99;
  EndRecordInfo merged = info;
  EXPECT_FALSE(MergeZip64EndRecord(z64.data(), merged));
  EXPECT_EQ(merged.centralDirSize, 0xFFFFFFFFu);
  // Only the total changes, so the count alone decided the refusal. The failed merge left the size
  // marker in place, which lets the same object be merged again.
  z64[32] = 3;
  ASSERT_TRUE(MergeZip64EndRecord(z64.data(), merged));
  EXPECT_EQ(merged.centralDirSize, 0x99u);
  EXPECT_EQ(merged.totalEntries, 3u);
}

}  // namespace
}  // namespace qrx
