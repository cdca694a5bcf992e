// The locale calls behind the size and time texts: the user default locale's
// separator, number, date and time formats, and the current time zone.
#include <windows.h>

#include "foundation/text_win32_cast.h"
#include "installer/locale_texts.h"

namespace qrx {
namespace {

// Fills the table of locale calls with thin adapters over Windows functions. A file time goes
// through ToLocalTime into LocalTimeFields, which FormatDate and FormatTime turn back into a
// SYSTEMTIME for the system to write. Nothing is kept between calls, and failure shows in the
// return value.
SYSTEMTIME ToSystemTime(const LocalTimeFields& f) {
  return SYSTEMTIME{f.year, f.month, f.dayOfWeek, f.day, f.hour, f.minute, f.second, f.milliseconds};
}

bool ThousandsSeparator(char16_t* out, int capacity) {
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, AsWide(out), capacity) > 0;
}

int FormatNumber(const char16_t* digits, const GroupedNumberFormat& format, char16_t* out, int capacity) {
  NUMBERFMTW number{};
  number.NumDigits = format.decimalDigits;
  number.LeadingZero = format.leadingZero;
  number.Grouping = format.grouping;
  // NUMBERFMTW declares its separators non-const, but GetNumberFormatW only reads them. With
  // grouping 3 and separator «,» the digits 1234567 become 1,234,567.
  number.lpDecimalSep = const_cast<wchar_t*>(AsWide(format.decimalSeparator));
  number.lpThousandSep = const_cast<wchar_t*>(AsWide(format.thousandsSeparator));
  number.NegativeOrder = format.negativeOrder;
  return GetNumberFormatW(LOCALE_USER_DEFAULT, 0, AsWide(digits), &number, AsWide(out), capacity);
}

bool ToLocalTime(std::uint64_t fileTime, LocalTimeFields& local) {
  // FILETIME holds the 64-bit count as two halves: 0x0000000200000005 gives low 5 and high 2.
  FILETIME utc{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  SYSTEMTIME universal, zoned;
  if (!FileTimeToSystemTime(&utc, &universal)) return false;
  // Null means the current time zone; daylight saving follows the date being converted, not
  // today's.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &zoned)) return false;
  local = LocalTimeFields{zoned.wYear,   zoned.wMonth,  zoned.wDayOfWeek, zoned.wDay,
                          zoned.wHour,   zoned.wMinute, zoned.wSecond,    zoned.wMilliseconds};
  return true;
}

int FormatDate(const LocalTimeFields& local, char16_t* out, int capacity) {
  const SYSTEMTIME time = ToSystemTime(local);
  return GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, AsWide(out), capacity);
}

int FormatTime(const LocalTimeFields& local, char16_t* out, int capacity) {
  const SYSTEMTIME time = ToSystemTime(local);
  return GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, AsWide(out), capacity);
}

// The order must match the fields of LocaleTextCalls: formatDate and formatTime have the same
// type, so swapping them would still compile.
constexpr LocaleTextCalls kCalls{ThousandsSeparator, FormatNumber, ToLocalTime, FormatDate, FormatTime};

}  // namespace

const LocaleTextCalls& SystemLocaleTextCalls() { return kCalls; }

}  // namespace qrx
