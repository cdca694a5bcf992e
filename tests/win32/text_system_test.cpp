// The Win32 text services against the real system calls: code pages, the
// locale-aware compare, case mapping, composition and environment expansion.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/path_safe.h"
#include "foundation/text_char_class.h"
#include "foundation/text_compare.h"
#include "foundation/text_convert.h"
#include "foundation/text_environment.h"

namespace qrx {
namespace {

// The expectations below are for the Western code pages the test prefix uses.
bool WesternCodePages() { return GetACP() == 1252 && GetOEMCP() == 437; }

TEST(Win32CodePages, AnsiBothWaysWithCutAndTerminator) {
  if (!WesternCodePages()) GTEST_SKIP() << "code pages " << GetACP() << "/" << GetOEMCP();
  char16_t wide[8];
  EXPECT_TRUE(AnsiToWide("\x80\xE9t\xE9", wide, 8));
  EXPECT_EQ(std::u16string(wide), u"\u20AC\u00E9t\u00E9");
  // The 0x55 fill makes every unit nonzero, so the zero found at wide[3] must have been written by
  // the call itself.
  std::memset(wide, 0x55, sizeof wide);
  // Four units hold three characters and the terminator, so the ten-letter text is cut to three
  // and the call returns false.
  EXPECT_FALSE(AnsiToWide("abcdefghij", wide, 4));
  EXPECT_EQ(wide[3], 0);
  EXPECT_EQ(std::char_traits<char16_t>::length(wide), 3u);
  char bytes[8];
  EXPECT_TRUE(WideToAnsi(u"\u20AC\u00E9", bytes, sizeof bytes));
  EXPECT_STREQ(bytes, "\x80\xE9");
  EXPECT_FALSE(WideToAnsi(u"abcdefghij", bytes, 4));
  EXPECT_EQ(bytes[3], 0);
  std::u16string out;
  EXPECT_TRUE(AnsiToWide(std::string_view("caf\xE9"), out));
  EXPECT_EQ(out, u"caf\u00E9");
}

TEST(Win32CodePages, OemNamesDecodeThroughAnsi) {
  if (!WesternCodePages()) GTEST_SKIP() << "code pages " << GetACP() << "/" << GetOEMCP();
  // Byte 0x82 is é in code page 437, while 1252 has é at 0xE9, so the conversion changes bytes in
  // place and keeps the length.
  std::string bytes = "\x82t\x82";
  OemToAnsi(bytes);
  EXPECT_EQ(bytes, "\xE9t\xE9");
  std::u16string name;
  ArchiveNameToWide("r\x82sum\x82.txt", name, kNameEncodingOem);
  EXPECT_EQ(name, u"r\u00E9sum\u00E9.txt");
  // Byte 0x80 is the euro sign in 1252 but a different letter in 437, so this result shows that
  // the encoding argument picks the code page.
  ArchiveNameToWide("\x80", name, kNameEncodingAnsi);
  EXPECT_EQ(name, u"\u20AC");
  ArchiveNameToWide("\xE2\x82\xAC", name, kNameEncodingUtf8);
  EXPECT_EQ(name, u"\u20AC");
}

TEST(Win32Compare, LocaleAwareAndCaseInsensitive) {
  EXPECT_EQ(CompareNoCase(u"r\u00E9sum\u00E9", u"R\u00C9SUM\u00C9"), 0);
  EXPECT_EQ(CompareNoCase(u"setup.EXE", u"SETUP.exe"), 0);
  EXPECT_EQ(CompareNoCase(u"abc", u"abcd"), -1);
  EXPECT_EQ(CompareNoCase(u"a-b", u"a-c"), -1);
  EXPECT_EQ(CompareNoCaseN(u"\u00E9tude", u"\u00C9TUDES", 5), 0);
  // The first five characters match apart from case. With a limit of six the left text has already
  // ended while the right one still has its S, and the shorter text sorts first.
  EXPECT_EQ(CompareNoCaseN(u"\u00E9tude", u"\u00C9TUDES", 6), -1);
  EXPECT_EQ(UpperChar(u'\u00E9'), u'\u00C9');
  // Cyrillic letters are not in code page 1252, so this mapping cannot have gone through the ANSI
  // code page.
  EXPECT_EQ(UpperChar(u'\u0444'), u'\u0424');
  EXPECT_EQ(UpperChar(u'x'), u'X');
}

TEST(Win32Compose, PrecomposeNameUsesFoldString) {
  // The e and the combining acute accent are two units that must become the single U+00E9, which
  // shortens the name from nine units to eight.
  std::u16string name = u"Cafe\u0301.txt";
  PrecomposeName(name);
  EXPECT_EQ(name, u"Caf\u00E9.txt");
}

TEST(Win32Environment, ExpandsLongValuesAndKeepsUnknownNames) {
  // 5000 characters are far more than MAX_PATH, so an expansion into a fixed path-sized buffer
  // would fail here.
  std::u16string value(5000, u'v');
  ASSERT_TRUE(SetEnvironmentVariableW(L"QRX_LONG_VALUE", reinterpret_cast<const wchar_t*>(value.c_str())));
  // A null value deletes the variable, so one inherited from the parent process cannot disturb the
  // unknown-name case.
  SetEnvironmentVariableW(L"QRX_NOT_SET", nullptr);
  std::u16string text = u"<%QRX_LONG_VALUE%>%QRX_NOT_SET%";
  EXPECT_TRUE(ExpandEnvironment(text));
  EXPECT_EQ(text, u"<" + value + u">%QRX_NOT_SET%");
  std::u16string mixed = u"%qrx_long_value%";
  EXPECT_TRUE(ExpandEnvironment(mixed));
  EXPECT_EQ(mixed, value);  // names are case-insensitive on Windows
}

}  // namespace
}  // namespace qrx
