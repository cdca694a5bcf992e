// The locale calls on POSIX, for the native build: the English (United
// States) forms Windows gives by default (separator ",", short date M/d/yyyy,
// time h:mm AM/PM), and the time zone of the C library (TZ). Other locales
// are not imitated.
#include <ctime>
#include <string>

#include "installer/locale_texts.h"

namespace qrx {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsTo1970 = 11644473600;

// Copies `text` with its terminator; the units written, or 0 when it does not fit.
int Put(const std::u16string& text, char16_t* out, int capacity) {
  if (capacity <= 0 || text.size() + 1 > static_cast<std::size_t>(capacity)) return 0;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return static_cast<int>(text.size() + 1);
}

std::u16string Decimal(unsigned value, std::size_t minimumDigits = 1) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  while (text.size() < minimumDigits) text.insert(text.begin(), u'0');
  return text;
}

bool ThousandsSeparator(char16_t* out, int capacity) { return Put(u",", out, capacity) != 0; }

// Only what the size texts ask for: whole numbers, grouped by `grouping` digits.
int FormatNumber(const char16_t* digits, const GroupedNumberFormat& format, char16_t* out, int capacity) {
  const std::u16string plain(digits);
  if (plain.empty() || plain.find_first_not_of(u"0123456789") != std::u16string::npos) return 0;
  std::u16string grouped;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const std::size_t left = plain.size() - i;
    if (i != 0 && format.grouping != 0 && left % format.grouping == 0) grouped += format.thousandsSeparator;
    grouped += plain[i];
  }
  return Put(grouped, out, capacity);
}

bool ToLocalTime(std::uint64_t fileTime, LocalTimeFields& local) {
  const std::time_t seconds = static_cast<std::time_t>(static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kSecondsTo1970);
  std::tm parts{};
  if (!localtime_r(&seconds, &parts)) return false;
  local.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
  local.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
  local.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
  local.day = static_cast<std::uint16_t>(parts.tm_mday);
  local.hour = static_cast<std::uint16_t>(parts.tm_hour);
  local.minute = static_cast<std::uint16_t>(parts.tm_min);
  local.second = static_cast<std::uint16_t>(parts.tm_sec);
  local.milliseconds = static_cast<std::uint16_t>(fileTime % kTicksPerSecond / 10000);
  return true;
}

int FormatDate(const LocalTimeFields& t, char16_t* out, int capacity) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return 0;
  return Put(Decimal(t.month) + u"/" + Decimal(t.day) + u"/" + Decimal(t.year, 4), out, capacity);
}

int FormatTime(const LocalTimeFields& t, char16_t* out, int capacity) {
  if (t.hour > 23 || t.minute > 59) return 0;
  const unsigned hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  return Put(Decimal(hour12) + u":" + Decimal(t.minute, 2) + (t.hour < 12 ? u" AM" : u" PM"), out, capacity);
}

constexpr LocaleTextCalls kCalls{ThousandsSeparator, FormatNumber, ToLocalTime, FormatDate, FormatTime};

}  // namespace

const LocaleTextCalls& SystemLocaleTextCalls() { return kCalls; }

}  // namespace qrx
