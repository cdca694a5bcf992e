// Numbers and times as the user's locale writes them: a size with its digits
// grouped, and a file time as local date and time without seconds. The rules
// (the kept separator, the fixed number format, the buffer sizes) are here;
// the system calls behind them are one table per platform
// (locale_texts_win32.cpp, and fixed English forms in locale_texts_posix.cpp),
// which tests may replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrx {

// The number format handed to the system (the fields of NUMBERFMTW). Whole
// numbers only: without decimals a leading zero can only be the number 0
// itself, which the system leaves out («» for 0) unless leadingZero is set.
struct GroupedNumberFormat {
  unsigned decimalDigits = 0;
  unsigned leadingZero = 1;
  unsigned grouping = 3;
  const char16_t* decimalSeparator = u".";
  const char16_t* thousandsSeparator = u"";
  unsigned negativeOrder = 0;
};

// A local wall-clock time (the fields of SYSTEMTIME).
struct LocalTimeFields {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

struct LocaleTextCalls {
  // The user's thousands separator (LOCALE_STHOUSAND) into `out`, zero
  // terminated within `capacity` units; false on failure.
  bool (*thousandsSeparator)(char16_t* out, int capacity);
  // Formats the decimal `digits` for the user's locale with `format` into
  // `out`; the units written including the terminator, 0 on failure (also
  // when `capacity` is too small).
  int (*formatNumber)(const char16_t* digits, const GroupedNumberFormat& format, char16_t* out, int capacity);
  // A file time in 100-nanosecond ticks since 1601 (UTC) as local time in the
  // current time zone; false on failure.
  bool (*toLocalTime)(std::uint64_t fileTime, LocalTimeFields& local);
  // The user's short date, and the user's time without seconds, into `out`;
  // the units written including the terminator, 0 on failure.
  int (*formatDate)(const LocalTimeFields& local, char16_t* out, int capacity);
  int (*formatTime)(const LocalTimeFields& local, char16_t* out, int capacity);
};

// The platform's table.
const LocaleTextCalls& SystemLocaleTextCalls();

// Puts `calls` in place for the life of the object (tests only). The kept
// thousands separator is forgotten when the object is made and when it ends,
// so each side reads its own.
class ScopedLocaleTextCalls {
 public:
  explicit ScopedLocaleTextCalls(const LocaleTextCalls& calls);
  ~ScopedLocaleTextCalls();
  ScopedLocaleTextCalls(const ScopedLocaleTextCalls&) = delete;
  ScopedLocaleTextCalls& operator=(const ScopedLocaleTextCalls&) = delete;

 private:
  const LocaleTextCalls* previous_;
};

// Writes `value` in decimal with the user's digit grouping into `out`. The
// thousands separator is read on first use and only its first character is
// kept, for the rest of the run. The text always ends with a terminator within
// `capacity` units; it is empty when the system cannot format it (`capacity` 0
// writes nothing).
void FormatGroupedNumber(std::uint64_t value, char16_t* out, std::size_t capacity);

// The local date and time (no seconds) of an engine time (nanoseconds since
// 1601, UTC), joined by one space; each part is made in 50 units and is empty
// when it cannot be made. The whole text is empty for time 0 (unknown) and when
// the time cannot be turned into local time.
std::u16string FileTimeText(std::uint64_t time);

}  // namespace qrx
