// Conversions: UTF-8 both ways with their bad-input rules, the bounded form,
// the validity test, and the code-page forms over the native tables.
#include "foundation/text_convert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qrx {
namespace {

struct Utf8Case {
  const char* bytes;
  std::u16string expected;
  bool ok;
};

TEST(Utf8ToWide, DecodesAndReportsBadSequences) {
  const Utf8Case cases[] = {
      {"abc", u"abc", true},
      {"\xE2\x82\xAC", u"\u20AC", true},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
      {"x\xC3\x41yz", u"x", false},                 // bad continuation stops at once
      {"a\x80z", u"a", false},                      // lone continuation byte
      {"a\xF8\x80z", u"a", false},                  // lead of 0xF8
      {"a\xE2\x82", u"a", false},                   // sequence cut by the end
      {"a\xF4\x90\x80\x80z", u"az", false},         // above U+10FFFF: skipped, goes on
      {"\xC0\x80", std::u16string(1, u'\0'), true}, // overlong zero assembles to 0
      {"\xED\xA0\x80", u"\xD800", true},            // encoded surrogate kept
  };
  for (const auto& c : cases) {
    std::u16string out = u"old";
    EXPECT_EQ(Utf8ToWide(c.bytes, out), c.ok) << c.bytes;
    EXPECT_EQ(out, c.expected) << c.bytes;
  }
  std::u16string out;
  EXPECT_TRUE(Utf8ToWide(std::string_view("ab\0cd", 5), out));
  EXPECT_EQ(out, u"ab");
}

TEST(WideToUtf8, EncodesPairsAndLoneSurrogates) {
  EXPECT_EQ(WideToUtf8(u"a\u00E9\u20AC\xD83D\xDE00"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(WideToUtf8(u"\xD800"), "\xED\xA0\x80");
  EXPECT_EQ(WideToUtf8(u"\xDC00\xD800x"), "\xED\xB0\x80\xED\xA0\x80x");
  std::string appended = "pre";
  WideToUtf8(std::u16string_view(u"a\0b", 3), appended);
  EXPECT_EQ(appended, "prea");
}

TEST(WideToUtf8Buffer, WritesWholeSequencesOnlyAndTerminates) {
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_FALSE(WideToUtf8Buffer(u"a\u20AC", buffer, 4));
  EXPECT_STREQ(buffer, "a");
  EXPECT_TRUE(WideToUtf8Buffer(u"a\u20AC", buffer, 5));
  EXPECT_STREQ(buffer, "a\xE2\x82\xAC");
  EXPECT_FALSE(WideToUtf8Buffer(u"\xD83D\xDE00", buffer, 4));
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'X';
  EXPECT_FALSE(WideToUtf8Buffer(u"a", buffer, 0));
  EXPECT_EQ(buffer[0], 'X');
}

TEST(IsValidUtf8, CountsLeadingOnes) {
  struct Case { std::string bytes; bool valid; };
  const Case cases[] = {
      {"", true}, {"plain", true}, {"\xC3\xA9", true}, {"\xF0\x9F\x98\x80", true},
      {"\xF8\x80\x80\x80\x80", true},          // five-byte forms pass this test
      {"\xFC\x80\x80\x80\x80\x80", true},
      {"\xFE\x80\x80\x80\x80\x80\x80", false}, // seven leading ones
      {"\x80", false}, {"\xC3", false}, {"\xE2\x82x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

TEST(IsAsciiOnly, BothForms) {
  EXPECT_TRUE(IsAsciiOnly(std::string_view("abc\x7F")));
  EXPECT_FALSE(IsAsciiOnly(std::string_view("ab\x80")));
  EXPECT_TRUE(IsAsciiOnly(std::u16string_view(u"abc\x7F")));
  EXPECT_FALSE(IsAsciiOnly(std::u16string_view(u"ab\x80")));
}

// The native build's code pages are 1252 (ANSI) and 437 (OEM).
TEST(AnsiToWide, ConvertsCutsAndTerminates) {
  char16_t buffer[4] = {u'X', u'X', u'X', u'X'};
  EXPECT_TRUE(AnsiToWide("\x80\xE9", buffer, 4));
  EXPECT_EQ(std::u16string(buffer), u"\u20AC\u00E9");
  EXPECT_FALSE(AnsiToWide("abcdef", buffer, 4));
  EXPECT_EQ(buffer[3], 0);
  std::u16string out;
  EXPECT_TRUE(AnsiToWide(std::string_view("caf\xE9"), out));
  EXPECT_EQ(out, u"caf\u00E9");
}

TEST(WideToAnsi, UnmappableBecomesDefaultCharacter) {
  char buffer[8];
  EXPECT_TRUE(WideToAnsi(u"\u20AC\u00E9\u4E2D", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "\x80\xE9?");
  EXPECT_FALSE(WideToAnsi(u"abcdefghij", buffer, 4));
  EXPECT_STREQ(buffer, "abc");
}

TEST(ArchiveNameToWide, ByEncoding) {
  std::u16string out;
  ArchiveNameToWide("\x82t\x82", out, kNameEncodingOem);  // 437: 0x82 is e acute
  EXPECT_EQ(out, u"\u00E9t\u00E9");
  ArchiveNameToWide("\x82t\x82", out, kNameEncodingAnsi);  // 1252: 0x82 is a low quote
  EXPECT_EQ(out, u"\u201At\u201A");
  ArchiveNameToWide("\x82t", out, 7);  // unknown values mean ANSI
  EXPECT_EQ(out, u"\u201At");
  ArchiveNameToWide("ok\xC3\xA9\xC3(rest", out, kNameEncodingUtf8);
  EXPECT_EQ(out, u"ok\u00E9");
  // Windows' best fit from 437 to 1252: box drawing to "|"-like and "-", Greek to Latin.
  ArchiveNameToWide("\xB3-\xC4\xDA", out, kNameEncodingOem);
  EXPECT_EQ(out, u"\u00A6--+");
  ArchiveNameToWide("\xE0\xE6.txt", out, kNameEncodingOem);
  EXPECT_EQ(out, u"a\u00B5.txt");
}

}  // namespace
}  // namespace qrx
