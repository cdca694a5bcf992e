#include "engine/entry_checks.h"

#include <gtest/gtest.h>
#include <string>

namespace qrx {
namespace {

TEST(DirectoryTest, DecidesFoldersAndNormalisesAttributes) {
  struct Case { const char16_t* name; unsigned host; long size; unsigned attrs;
                bool folder; const char16_t* outName; unsigned outAttrs; };
  const Case cases[] = {
      {u"docs/", 3, 0, 0x41ED0000, true, u"docs", 0x10},
      {u"docs\\", 0, 0, 0x20, true, u"docs", 0x30},
      {u"dosdir", 0, 0, 0x10, true, u"dosdir", 0x10},
      {u"dosfile", 0, 5, 0x31, false, u"dosfile", 0x21},  // 0x10 with data: a file
      {u"unix.txt", 3, 5, 0x81A40000, false, u"unix.txt", 0x20},
      {u"ntfs.txt", 11, 5, 0x1234, false, u"ntfs.txt", 0x24},
  };
  for (const Case& c : cases) {
    std::u16string name = c.name;
    std::uint32_t attrs = c.attrs;
    EXPECT_EQ(ApplyDirectoryTest(name, c.host, c.size, attrs), c.folder);
    EXPECT_EQ(name, c.outName);
    EXPECT_EQ(attrs, c.outAttrs);
  }
}

TEST(OverlapTracker, ToleratesUpTo512BytesBehindThePreviousEnd) {
  OverlapTracker t;
  ASSERT_TRUE(t.Check(0, 1000, 0));
  EXPECT_TRUE(t.Check(1000 - 512, 100, 0));  // 512 bytes before the end: accepted unchecked

  OverlapTracker u;
  ASSERT_TRUE(u.Check(0, 1000, 0));
  EXPECT_FALSE(u.Check(1000 - 513, 100, 0));  // starts inside the previous member
}

TEST(OverlapTracker, OutOfOrderMembersAreCheckedAgainstEarlierOnes) {
  OverlapTracker t;
  ASSERT_TRUE(t.Check(10000, 1000, 0));
  ASSERT_TRUE(t.Check(0, 2000, 0));      // far before: out of order, no overlap
  ASSERT_TRUE(t.Check(11000, 1000, 0));  // in order again
  EXPECT_FALSE(t.Check(1500, 100, 0));   // inside the out-of-order member [0, 2000)
  OverlapTracker v;
  ASSERT_TRUE(v.Check(10000, 1000, 0));
  EXPECT_TRUE(v.Check(0, 2000, 1));      // another disk: never checked
}

// A tiny member placed before each copy of a big one makes every copy follow
// its predecessor; the copies must still be compared with the first.
TEST(OverlapTracker, MembersInOrderAreCheckedAgainstEveryEarlierOne) {
  OverlapTracker t;
  ASSERT_TRUE(t.Check(1000, 100000000, 0));
  ASSERT_TRUE(t.Check(600, 30, 0));               // before it: no overlap
  EXPECT_FALSE(t.Check(1000, 100000000, 0));      // follows [600, 630), but shares the first
  OverlapTracker u;
  ASSERT_TRUE(u.Check(0, 1000, 0));
  ASSERT_TRUE(u.Check(5000, 1000, 0));
  ASSERT_TRUE(u.Check(0, 1000, 1));               // another disk's offsets are its own
  EXPECT_FALSE(u.Check(500, 1000, 0));            // but this one reaches into the first member
}

// The 512 bytes a member may share are those of the member just before it,
// once: neither a repeated record nor one sliding by a byte at a time gets
// more than one other member to share with.
TEST(OverlapTracker, ToleranceCoversOnlyThePreviousMember) {
  OverlapTracker same;
  ASSERT_TRUE(same.Check(88, 512, 0));
  ASSERT_TRUE(same.Check(88, 512, 0));            // all of it is within the tolerance
  EXPECT_FALSE(same.Check(88, 512, 0));           // but not a third time
  OverlapTracker sliding;
  ASSERT_TRUE(sliding.Check(88, 512, 0));
  ASSERT_TRUE(sliding.Check(89, 512, 0));
  EXPECT_FALSE(sliding.Check(90, 512, 0));        // shares bytes with the first one too
  OverlapTracker chain;                           // long members that overlap a little
  for (std::int64_t start = 0; start < 100000; start += 2000 - 512) {
    ASSERT_TRUE(chain.Check(start, 2000, 0)) << start;
  }
}

// A directory that lists its members backwards makes every member out of
// order: each one is still checked against all the earlier ones, wherever
// they lie among them.
TEST(OverlapTracker, ManyOutOfOrderMembersAreAllChecked) {
  OverlapTracker t;
  ASSERT_TRUE(t.Check(1000000, 100, 0));
  for (std::int64_t start = 900000; start >= 100000; start -= 1000) {
    ASSERT_TRUE(t.Check(start, 600, 0)) << start;  // [start, start + 600), gaps of 400
  }
  ASSERT_TRUE(t.Check(2000000, 100, 0));           // in order again, far behind the rest
  EXPECT_FALSE(t.Check(500300, 100, 0));           // inside a middle member
  EXPECT_FALSE(t.Check(500700, 400, 0));           // reaches into the next member
  EXPECT_FALSE(t.Check(99000, 2000, 0));           // encloses the lowest member
  EXPECT_FALSE(t.Check(900500, 200000, 0));        // starts inside the highest member
  EXPECT_TRUE(t.Check(500600, 400, 0));            // exactly fills a gap
  EXPECT_TRUE(t.Check(0, 100000, 0));              // ends where the lowest member starts
}

TEST(OverlapTracker, MemberEnclosingThePreviousOneOverlaps) {
  OverlapTracker t;
  ASSERT_TRUE(t.Check(5000, 100, 0));
  EXPECT_FALSE(t.Check(4000, 1100, 0));
  OverlapTracker w;
  ASSERT_TRUE(w.Check(5000, 100, 0));
  EXPECT_FALSE(w.Check(4000, 3000, 0));  // starts before and ends after it
  OverlapTracker huge;
  ASSERT_TRUE(huge.Check(INT64_MAX - 10, INT64_MAX, 0));  // saturates, no overflow
  EXPECT_FALSE(huge.Check(0, INT64_MAX, 0));
}

}  // namespace
}  // namespace qrx
