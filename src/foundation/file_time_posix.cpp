// Times of names that are not open, and the local-to-UTC conversion, on
// POSIX. No creation time can be set here; it is ignored.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/disk_file_name_posix.h"
#include "foundation/file_time.h"

namespace qrx {
namespace {

constexpr std::int64_t kSecondsTo1970 = 11644473600;

timespec ToTimespec(std::uint64_t time) {
  timespec result;
  std::uint64_t ticks = time / kTimeUnitsPerTick;
  if (ticks == 0) {
    result.tv_sec = 0;
    result.tv_nsec = UTIME_OMIT;
    return result;
  }
  result.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / 10000000) - kSecondsTo1970);
  result.tv_nsec = static_cast<long>((ticks % 10000000) * 100);
  return result;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The conversion's recent results: mktime looks at the zone file again on
// every call (a system call each) when TZ is unset, and an archive's members
// mostly share a handful of times. Emptied when TZ changes, so a program that
// switches zones gets that zone's answers.
class LocalTimeCache {
 public:
  // The slot for the packed fields `key`; its key differs when it holds another time.
  struct Slot {
    std::uint64_t key = kNoKey;
    std::uint64_t time = 0;
  };
  static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

  static std::uint64_t Key(int year, int month, int day, int hour, int minute, int second) {
    return (static_cast<std::uint64_t>(year) << 26) | (static_cast<std::uint64_t>(month) << 22) |
           (static_cast<std::uint64_t>(day) << 17) | (static_cast<std::uint64_t>(hour) << 12) |
           (static_cast<std::uint64_t>(minute) << 6) | static_cast<std::uint64_t>(second);
  }

  Slot& SlotFor(std::uint64_t key) {
    const char* zone = std::getenv("TZ");
    if ((zone != nullptr) != zoneSet_ || (zone != nullptr && zone_ != zone)) {
      for (Slot& slot : slots_) slot = Slot{};
      zoneSet_ = zone != nullptr;
      zone_ = zoneSet_ ? zone : "";
    }
    return slots_[(key ^ (key >> 17)) % kSlots];
  }

 private:
  static constexpr std::size_t kSlots = 64;
  Slot slots_[kSlots];
  bool zoneSet_ = false;  // TZ was set, to zone_, when the slots were filled
  std::string zone_;
};

std::uint64_t ConvertLocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;  // the zone's rules for that date
  fields.tm_wday = -1;   // mktime sets it on success, also when the result is -1
  time_t seconds = mktime(&fields);
  if (fields.tm_wday == -1) return 0;
  std::int64_t sinceEpoch = static_cast<std::int64_t>(seconds) + kSecondsTo1970;
  if (sinceEpoch < 0) return 0;
  return static_cast<std::uint64_t>(sinceEpoch) * 10000000u * kTimeUnitsPerTick;
}

}  // namespace

bool SetPathTimes(const std::u16string& name, std::uint64_t modified, std::uint64_t, std::uint64_t accessed) {
  const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
  return utimensat(AT_FDCWD, PosixName(name.c_str()).c_str(), times, 0) == 0;
}

std::uint64_t LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return 0;
  }
  thread_local LocalTimeCache cache;
  const std::uint64_t key = LocalTimeCache::Key(year, month, day, hour, minute, second);
  LocalTimeCache::Slot& slot = cache.SlotFor(key);
  if (slot.key != key) slot = {key, ConvertLocalTime(year, month, day, hour, minute, second)};
  return slot.time;
}

}  // namespace qrx
