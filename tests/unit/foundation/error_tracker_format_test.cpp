/*
 * Checks the tracker's printf-like formatter by comparing whole output strings for fixed templates
 * and argument lists.
 */
#include "foundation/error_tracker_format.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(FormatTrackerTextTest, ConversionsWidthsAndLineFeeds) {
  EXPECT_EQ(FormatTrackerText(u"Cannot copy %s to %s.", {u"a", u"b"}), u"Cannot copy a to b.");
  EXPECT_EQ(FormatTrackerText(u"%ls|%5s|%-3s|", {u"x", u"ab", u"c"}), u"x|   ab|c  |");
  EXPECT_EQ(FormatTrackerText(u"%4d-%02d-%03d", {2024, 7, 5}), u"2024-07-005");
  EXPECT_EQ(FormatTrackerText(u"%d %u %x", {-12, 4294967295u, 255}), u"-12 4294967295 ff");
  EXPECT_EQ(FormatTrackerText(u"100%% %%s", {}), u"100% %s");
  // A lone line feed gains a carriage return, while an existing pair stays single.
  EXPECT_EQ(FormatTrackerText(u"a\nb\r\nc\n", {}), u"a\r\nb\r\nc\r\n");
}

TEST(FormatTrackerTextTest, MissingOrMismatchedArgumentsAreEmpty) {
  EXPECT_EQ(FormatTrackerText(u"[%s][%u]", {}), u"[][0]");
  // A number for %s gives nothing and a text for %u gives 0, just like missing arguments.
  EXPECT_EQ(FormatTrackerText(u"[%s][%u]", {5, u"t"}), u"[][0]");
  EXPECT_EQ(FormatTrackerText(u"trailing %", {}), u"trailing %");
}

}  // namespace
}  // namespace qrx
