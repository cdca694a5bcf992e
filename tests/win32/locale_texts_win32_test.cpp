// The size and time texts through the real locale calls, in the English
// (United States) locale the test prefix runs in.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/locale_texts.h"
#include "installer/replace_dialog_texts.h"

namespace qrx {
namespace {

std::u16string Grouped(std::uint64_t value, std::size_t capacity = 50) {
  char16_t out[64] = {};
  FormatGroupedNumber(value, out, capacity);
  return out;
}

class LocaleTextsWin32 : public ::testing::Test {
 protected:
  // Reads the separator afresh.
  ScopedLocaleTextCalls scope_{SystemLocaleTextCalls()};
};

TEST_F(LocaleTextsWin32, SizesAreGroupedWithTheUsersSeparator) {
  EXPECT_EQ(Grouped(0), u"0");  // not left out as a leading zero: an empty file is "0 bytes"
  EXPECT_EQ(Grouped(999), u"999");
  EXPECT_EQ(Grouped(1234567), u"1,234,567");
  EXPECT_EQ(Grouped(UINT64_MAX), u"18,446,744,073,709,551,615");
  EXPECT_EQ(Grouped(1234567, 9), u"");  // no room for the terminator: empty, not cut
  EXPECT_EQ(SizeText(1234567), u"1,234,567 bytes");
  EXPECT_EQ(SizeText(0), u"0 bytes");
}

TEST_F(LocaleTextsWin32, DateAndTimeWithoutSeconds) {
  const LocaleTextCalls& calls = SystemLocaleTextCalls();
  const LocalTimeFields morning{2021, 3, 4, 4, 5, 6, 7, 0};
  char16_t text[50];
  ASSERT_GT(calls.formatDate(morning, text, 50), 0);
  EXPECT_EQ(std::u16string(text), u"3/4/2021");
  ASSERT_GT(calls.formatTime(morning, text, 50), 0);
  EXPECT_EQ(std::u16string(text), u"5:06 AM");
  EXPECT_EQ(calls.formatTime(morning, text, 3), 0);  // too small a buffer fails
}

TEST_F(LocaleTextsWin32, TimeTextIsTheLocalTimeOfTheFileTime) {
  // Cross-checked with the other local-time conversion of the system.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) / 600000000 * 600000000;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local;
  SYSTEMTIME expected;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &expected));
  wchar_t date[50], clock[50];
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &expected, nullptr, date, 50);
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &expected, nullptr, clock, 50);
  const std::wstring wide = std::wstring(date) + L" " + clock;
  EXPECT_EQ(FileTimeText(ticks * 100), std::u16string(wide.begin(), wide.end()));
  EXPECT_EQ(FileTimeText(0), u"");
  EXPECT_EQ(ModifiedText(0), u"modified on ");
}

}  // namespace
}  // namespace qrx
