// FormatText: conversions, widths and padding, the line-feed rewrite, and the
// length cap.
#include "foundation/text_format.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(FormatText, Conversions) {
  std::u16string name = u"f\u00E9.txt";
  EXPECT_EQ(FormatText(u"open %s: %d", name, -5), u"open f\u00E9.txt: -5");
  EXPECT_EQ(FormatText(u"%ls|%s", u"a", std::u16string_view(u"b")), u"a|b");
  EXPECT_EQ(FormatText(u"%u %i %x %X %#x", 4000000000u, 7, 255, 255, 255), u"4000000000 7 ff FF 0xff");
  // The 32 bits of -1 are read as unsigned, which gives 4294967295.
  EXPECT_EQ(FormatText(u"%u", -1), u"4294967295");
  EXPECT_EQ(FormatText(u"%lld %I64u", std::int64_t{-9000000000}, std::uint64_t{18000000000u}),
            u"-9000000000 18000000000");
  EXPECT_EQ(FormatText(u"%c%c", u'o', u'k'), u"ok");
  EXPECT_EQ(FormatText(u"%hs", "narrow"), u"narrow");
}

TEST(FormatText, WidthsPrecisionAndPadding) {
  EXPECT_EQ(FormatText(u"[%5s][%-5s][%.2s]", u"ab", u"ab", u"abc"), u"[   ab][ab   ][ab]");
  // Zero padding goes between the sign and the digits and the width counts both, so -42 in five
  // places is -0042.
  EXPECT_EQ(FormatText(u"[%05d][%-4d][%+d][% d][%04x]", -42, 7, 3, 3, 10), u"[-0042][7   ][+3][ 3][000a]");
  // The star takes its width, 4, from the argument before the value 9. A precision of 3 pads 5
  // with zeros to three digits.
  EXPECT_EQ(FormatText(u"[%*d][%.3d]", 4, 9, 5), u"[   9][005]");
}

TEST(FormatText, PercentSignsAndMissingArguments) {
  EXPECT_EQ(FormatText(u"100%% %%s done"), u"100% %s done");
  EXPECT_EQ(FormatText(u"a %s b %d c"), u"a  b 0 c");
  EXPECT_EQ(FormatText(u"%d", u"text"), u"0");
  EXPECT_EQ(FormatText(u"%s", 12), u"12");
  // A text given to %c or * is no number: a zero unit (which ends the text), no width.
  EXPECT_EQ(FormatText(u"a%cb", u"text"), u"a");
  EXPECT_EQ(FormatText(u"[%*d]", u"wide", 7), u"[7]");
  EXPECT_EQ(FormatText(u"tail %"), u"tail %");
  EXPECT_EQ(FormatText(u"%q"), u"%q");
}

TEST(FormatText, LineFeedsGetCarriageReturns) {
  // A line feed that already follows a carriage return is left alone, so "\r\n" does not gain a
  // second one.
  EXPECT_EQ(FormatText(u"one\ntwo\r\nthree\n"), u"one\r\ntwo\r\nthree\r\n");
  // Only the format is rewritten, not the arguments.
  EXPECT_EQ(FormatText(u"%s", u"a\nb"), u"a\nb");
}

TEST(FormatText, CutsAtZeroAndAtTheLargestBuffer) {
  EXPECT_EQ(FormatText(u"a%cb", char16_t{0}), u"a");
  std::u16string big(300000, u'x');
  EXPECT_EQ(FormatText(u"%s", big).size(), 262143u);
  // The cap applies to the whole result, so the 1000 leading characters leave less room for the
  // second argument. Padding is cut at the same length.
  EXPECT_EQ(FormatText(u"%s%s", std::u16string(1000, u'y'), big).size(), 262143u);
  EXPECT_EQ(FormatText(u"%300000d", 1).size(), 262143u);
}

}  // namespace
}  // namespace qrx
