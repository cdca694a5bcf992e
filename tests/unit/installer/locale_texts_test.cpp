// The size and time texts: the rules over the locale calls (the kept first
// character of the separator, the fixed number format, the 100-nanosecond
// ticks, empty texts on failure) against a recording table, and the English
// figures of the native table.
#include "installer/locale_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace qrx {
namespace {

// 2021-03-04 05:06:07 UTC in engine time.
constexpr std::uint64_t kSeconds1601To2021March4 = 13259307967ull;
constexpr std::uint64_t kMorning = kSeconds1601To2021March4 * 1000000000ull;

// A locale table that records what it is given and answers from its fields.
struct RecordingLocale {
  static inline std::u16string separator = u",";
  static inline bool separatorFails = false;
  static inline int separatorReads = 0;
  static inline std::u16string digits, thousands, decimal;
  static inline GroupedNumberFormat format;
  static inline int capacity = 0;
  static inline int numberResult = -1;  // -1: the text's length plus 1
  static inline std::u16string numberText = u"formatted";
  static inline std::uint64_t fileTime = 0;
  static inline bool localFails = false, dateFails = false, timeFails = false;

  static void Reset() {
    separator = u",";
    separatorFails = false;
    separatorReads = 0;
    numberResult = -1;
    numberText = u"formatted";
    localFails = dateFails = timeFails = false;
  }
  static int Put(const std::u16string& text, char16_t* out, int room) {
    if (static_cast<int>(text.size()) + 1 > room) return 0;
    text.copy(out, text.size());
    out[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
  }
  static constexpr LocaleTextCalls kCalls{
      [](char16_t* out, int room) {
        ++separatorReads;
        return !separatorFails && Put(separator, out, room) != 0;
      },
      [](const char16_t* d, const GroupedNumberFormat& f, char16_t* out, int room) {
        digits = d;
        format = f;
        thousands = f.thousandsSeparator;
        decimal = f.decimalSeparator;
        capacity = room;
        if (numberResult >= 0) return numberResult;
        return Put(numberText, out, room);
      },
      [](std::uint64_t ticks, LocalTimeFields& local) {
        fileTime = ticks;
        local = LocalTimeFields{2021, 3, 4, 4, 5, 6, 7, 0};
        return !localFails;
      },
      [](const LocalTimeFields&, char16_t* out, int room) { return dateFails ? 0 : Put(u"the date", out, room); },
      [](const LocalTimeFields&, char16_t* out, int room) { return timeFails ? 0 : Put(u"the time", out, room); },
  };
};

class LocaleRules : public ::testing::Test {
 protected:
  void SetUp() override { RecordingLocale::Reset(); }
  ScopedLocaleTextCalls scope_{RecordingLocale::kCalls};
};

std::u16string Grouped(std::uint64_t value, std::size_t capacity = 50) {
  std::vector<char16_t> out(capacity + 1, u'#');
  FormatGroupedNumber(value, out.data(), capacity);
  return capacity == 0 ? std::u16string(out.data(), 1) : std::u16string(out.data());
}

TEST_F(LocaleRules, NumberGoesToTheSystemAsPlainDigitsWithTheFixedFormat) {
  EXPECT_EQ(Grouped(1234567), u"formatted");
  EXPECT_EQ(RecordingLocale::digits, u"1234567");
  EXPECT_EQ(RecordingLocale::format.decimalDigits, 0u);
  EXPECT_EQ(RecordingLocale::format.leadingZero, 1u);  // so that 0 is written as "0"
  EXPECT_EQ(RecordingLocale::format.grouping, 3u);
  EXPECT_EQ(RecordingLocale::decimal, u".");
  EXPECT_EQ(RecordingLocale::thousands, u",");
  EXPECT_EQ(RecordingLocale::format.negativeOrder, 0u);
  EXPECT_EQ(RecordingLocale::capacity, 50);
  Grouped(0);
  EXPECT_EQ(RecordingLocale::digits, u"0");
  Grouped(UINT64_MAX);
  EXPECT_EQ(RecordingLocale::digits, u"18446744073709551615");
}

TEST_F(LocaleRules, OnlyTheFirstCharacterOfTheSeparatorIsKeptAndReadOnce) {
  RecordingLocale::separator = u"\u00a0'";
  Grouped(1000);
  EXPECT_EQ(RecordingLocale::thousands, u"\u00a0");
  RecordingLocale::separator = u".";  // a later change of the setting is not seen
  Grouped(2000);
  EXPECT_EQ(RecordingLocale::thousands, u"\u00a0");
  EXPECT_EQ(RecordingLocale::separatorReads, 1);
}

TEST_F(LocaleRules, SeparatorThatCannotBeReadGroupsWithNothing) {
  RecordingLocale::separatorFails = true;
  EXPECT_EQ(Grouped(1000), u"formatted");
  EXPECT_EQ(RecordingLocale::thousands, u"");
}

TEST_F(LocaleRules, NumberIsEmptyWhenTheSystemFailsAndAlwaysTerminated) {
  RecordingLocale::numberResult = 0;
  EXPECT_EQ(Grouped(5), u"");
  RecordingLocale::numberResult = 51;  // claims more than the room it had
  EXPECT_EQ(Grouped(5), u"");
  RecordingLocale::numberResult = -1;
  RecordingLocale::numberText = u"123456789";
  EXPECT_EQ(Grouped(5, 9), u"");  // no room for the terminator
  EXPECT_EQ(Grouped(5, 10), u"123456789");
  EXPECT_EQ(Grouped(5, 0), u"#");  // no room at all: nothing written
}

TEST_F(LocaleRules, TimeTextIsDateSpaceTimeFromTicks) {
  EXPECT_EQ(FileTimeText(1234567800), u"the date the time");
  EXPECT_EQ(RecordingLocale::fileTime, 12345678u);  // nanoseconds / 100
}

TEST_F(LocaleRules, TimeTextIsEmptyForAnUnknownTimeOrAFailedConversion) {
  RecordingLocale::fileTime = 99;
  EXPECT_EQ(FileTimeText(0), u"");
  EXPECT_EQ(RecordingLocale::fileTime, 99u);  // the system was not asked
  RecordingLocale::localFails = true;
  EXPECT_EQ(FileTimeText(kMorning), u"");
  RecordingLocale::localFails = false;
  RecordingLocale::dateFails = true;
  EXPECT_EQ(FileTimeText(kMorning), u" the time");
  RecordingLocale::dateFails = false;
  RecordingLocale::timeFails = true;
  EXPECT_EQ(FileTimeText(kMorning), u"the date ");
}

// The native table: the English (United States) forms, in UTC.
class EnglishLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadZone_ = tz != nullptr;
    if (hadZone_) zone_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) setenv("TZ", zone_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // Forgets a separator a replaced table may have left behind.
  ScopedLocaleTextCalls scope_{SystemLocaleTextCalls()};
  bool hadZone_ = false;
  std::string zone_;
};

TEST_F(EnglishLocale, DigitsAreGroupedByThreeWithCommas) {
  struct Case {
    std::uint64_t value;
    const char16_t* text;
  };
  for (const Case& c : {Case{0, u"0"}, Case{7, u"7"}, Case{999, u"999"}, Case{1000, u"1,000"},
                        Case{1234567, u"1,234,567"}, Case{100000000, u"100,000,000"},
                        Case{UINT64_MAX, u"18,446,744,073,709,551,615"}}) {
    EXPECT_EQ(Grouped(c.value), c.text);
  }
  EXPECT_EQ(Grouped(1234567, 9), u"");  // "1,234,567" and its terminator need 10
  EXPECT_EQ(Grouped(1234567, 10), u"1,234,567");
}

TEST_F(EnglishLocale, TimeIsShortDateAndHoursAndMinutes) {
  EXPECT_EQ(FileTimeText(kMorning), u"3/4/2021 5:06 AM");
  EXPECT_EQ(FileTimeText(kMorning + 12ull * 3600 * 1000000000), u"3/4/2021 5:06 PM");
  EXPECT_EQ(FileTimeText(kMorning - (5ull * 3600 + 6 * 60 + 7) * 1000000000), u"3/4/2021 12:00 AM");
  EXPECT_EQ(FileTimeText(kMorning + 52999999999ull), u"3/4/2021 5:06 AM");  // 5:06:59.99: seconds are dropped, not rounded
}

}  // namespace
}  // namespace qrx
