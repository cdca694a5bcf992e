// File times: nanoseconds since 1601-01-01 00:00 UTC (the system's
// 100-nanosecond ticks times 100), 0 meaning unknown or "leave unchanged".
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

constexpr std::uint64_t kTimeUnitsPerTick = 100;

// Sets the times of a file or folder that is not open; a time of 0 is left as
// it is. A read-only name loses that attribute only while its times are set.
// False when the name could not be opened or the times not set.
bool SetPathTimes(const std::u16string& name, std::uint64_t modified, std::uint64_t created = 0,
                  std::uint64_t accessed = 0);

// The UTC file time of a wall-clock time in the current time zone, with the
// zone's rules for that date; 0 when the fields are not a valid date and time
// (month 1-12, day within the month, hour < 24, minute < 60, second < 60).
std::uint64_t LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace qrx
