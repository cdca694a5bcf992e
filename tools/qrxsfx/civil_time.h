// UTC calendar time of a count of seconds since 1970, for any second before
// or after 1970 (the proleptic Gregorian calendar), without the C library's
// time_t range or its platform differences.
#pragma once

#include <cstdint>

namespace qrxsfx {

struct CivilTime {
  std::int64_t year = 1970;
  unsigned month = 1, day = 1;  // 1..12, 1..31
  unsigned hour = 0, minute = 0, second = 0;
};

CivilTime UtcCivilTime(std::int64_t unixSeconds);

}  // namespace qrxsfx
