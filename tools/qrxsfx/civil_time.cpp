// Days to a date in 400-year eras of 146097 days, counted from 0000-03-01 so
// that the leap day ends the year.
#include "qrxsfx/civil_time.h"

namespace qrxsfx {

CivilTime UtcCivilTime(std::int64_t unixSeconds) {
  CivilTime t;
  const std::int64_t days = (unixSeconds >= 0 ? unixSeconds : unixSeconds - 86399) / 86400;
  const std::int64_t inDay = unixSeconds - days * 86400;
  t.hour = static_cast<unsigned>(inDay / 3600);
  t.minute = static_cast<unsigned>(inDay / 60 % 60);
  t.second = static_cast<unsigned>(inDay % 60);
  const std::int64_t shifted = days + 719468;  // days from 0000-03-01
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t dayOfEra = shifted - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  t.day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.month = static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  t.year = yearOfEra + era * 400 + (t.month <= 2);
  return t;
}

}  // namespace qrxsfx
