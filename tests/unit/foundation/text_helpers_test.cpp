// Numbers, character classes, bounded copies, TextList and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/text_bounded.h"
#include "foundation/text_char_class.h"
#include "foundation/text_environment.h"
#include "foundation/text_list.h"
#include "foundation/text_number.h"

namespace qrx {
namespace {

TEST(Numbers, UIntToText) {
  EXPECT_EQ(UIntToText(0), u"0");
  EXPECT_EQ(UIntToText(4294967295u), u"4294967295");
}

TEST(Numbers, Int64ToTextKeepsTheMinusAndLosesLeadingDigits) {
  struct Case { std::int64_t value; std::size_t capacity; std::u16string expected; };
  // The capacity includes the terminator, and the minus is kept ahead of the digits. With -123 in
  // 4 units, three remain: the minus and the last two digits, giving "-23". With -5 in 2 only the
  // minus fits.
  const Case cases[] = {
      {-123, 4, u"-23"}, {5, 1, u""}, {-123, 5, u"-123"}, {0, 2, u"0"}, {-5, 2, u"-"},
      {INT64_MIN, 21, u"-9223372036854775808"}, {INT64_MAX, 30, u"9223372036854775807"}, {12345, 3, u"45"},
  };
  for (const auto& c : cases) {
    // The array is larger than the biggest capacity, 30, so the unit just past the stated end can
    // be checked for an overrun.
    char16_t buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'X');
    Int64ToText(c.value, buffer, c.capacity);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.value << " in " << c.capacity;
    EXPECT_EQ(buffer[c.capacity], u'X') << "wrote past the buffer";
  }
  char16_t untouched = u'X';
  // With a capacity of 0 not even a terminator may be written.
  Int64ToText(5, &untouched, 0);
  EXPECT_EQ(untouched, u'X');
}

TEST(Numbers, TextToInt64) {
  // Reading stops at the first character that is not a digit, and text without leading digits
  // gives 0.
  EXPECT_EQ(TextToInt64(u"-12a"), -12);
  EXPECT_EQ(TextToInt64(u"a12"), 0);
  EXPECT_EQ(TextToInt64(u"-"), 0);
  EXPECT_EQ(TextToInt64(u"007"), 7);
  EXPECT_EQ(TextToInt64(u"9223372036854775808"), INT64_MIN);   // wraps, no check
  EXPECT_EQ(TextToInt64(u"-9223372036854775808"), INT64_MIN);  // already negative: kept
  // This is 2^64 + 1, so wrapping at 64 bits leaves 1.
  EXPECT_EQ(TextToInt64(u"18446744073709551617"), 1);
}

TEST(CharClasses, AsciiAndSystemUpperCase) {
  EXPECT_TRUE(IsAsciiLetter(u'z') && IsAsciiLetter(u'A') && !IsAsciiLetter(u'\u00E9') && !IsAsciiLetter(u'['));
  EXPECT_TRUE(IsAsciiDigit(u'0') && !IsAsciiDigit(u'a'));
  EXPECT_TRUE(IsBlank(u'\t') && IsBlank(u' ') && !IsBlank(u'\n'));
  EXPECT_TRUE(IsPathSeparator(u'/') && IsPathSeparator(u'\\') && !IsPathSeparator(u':'));
  EXPECT_EQ(AsciiUpper(u'q'), u'Q');
  EXPECT_EQ(AsciiUpper(u'\u00E9'), u'\u00E9');
  EXPECT_EQ(UpperChar(u'\u00E9'), u'\u00C9');
  EXPECT_EQ(UpperChar(u'\u0444'), u'\u0424');
  EXPECT_EQ(UpperChar(u'1'), u'1');
}

TEST(BoundedCopies, NeverOverrunAndAlwaysTerminate) {
  char bytes[6];
  std::memset(bytes, 'X', sizeof bytes);
  // A size of 4 means three characters and the terminator, so bytes[4] has to keep its X. A size
  // of 0 leaves the old text in place.
  CopyBounded(bytes, "abcdefgh", 4);
  EXPECT_STREQ(bytes, "abc");
  EXPECT_EQ(bytes[4], 'X');
  CopyBounded(bytes, "zz", 0);
  EXPECT_STREQ(bytes, "abc");
  // The size is that of the whole buffer, not of the free part: "abc" takes three of 6 units, so
  // two more characters and the terminator fit.
  AppendBounded(bytes, "defgh", 6);
  EXPECT_STREQ(bytes, "abcde");
  AppendBounded(bytes, "x", 6);
  EXPECT_STREQ(bytes, "abcde");
  char16_t wide[4];
  CopyBounded(wide, u"wxyz", 4);
  EXPECT_EQ(std::u16string(wide), u"wxy");
}

TEST(TextListTest, AppendReadRewindClear) {
  TextList list;
  std::u16string text;
  EXPECT_FALSE(list.ReadNext(text));
  EXPECT_EQ(list.Append(u"one"), 0u);
  // Append returns the offset where the entry starts: "one" and its zero fill 0 to 3, so the next
  // begins at 4. A null pointer is stored as an empty text and still counts as an entry.
  EXPECT_EQ(list.Append(static_cast<const char16_t*>(nullptr)), 4u);
  std::size_t third = list.Append(u"three");
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(std::u16string(list.At(third)), u"three");
  for (const char16_t* expected : {u"one", u"", u"three"}) {
    ASSERT_TRUE(list.ReadNext(text));
    EXPECT_EQ(text, expected);
  }
  // A failed read also empties the output, so the text of the previous entry does not linger.
  EXPECT_FALSE(list.ReadNext(text));
  EXPECT_TRUE(text.empty());
  list.Rewind();
  ASSERT_TRUE(list.ReadNext(text));
  EXPECT_EQ(text, u"one");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.ReadNext(text));
}

TEST(ExpandEnvironmentTest, KnownNamesExpandUnknownStay) {
  setenv("QRX_TEST_VAR", "v\xC3\xA9", 1);
  // Unsetting the name keeps the result independent of the environment the test is started in.
  unsetenv("QRX_TEST_MISSING");
  std::u16string text = u"a%QRX_TEST_VAR%b%QRX_TEST_MISSING%c%";
  EXPECT_TRUE(ExpandEnvironment(text));
  // The unknown name keeps both its percent signs, and the last percent, which has no partner,
  // stays as well.
  EXPECT_EQ(text, u"av\u00E9b%QRX_TEST_MISSING%c%");
}

}  // namespace
}  // namespace qrx
