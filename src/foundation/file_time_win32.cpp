// Times of names that are not open, and the local-to-UTC conversion, on Windows.
#include <windows.h>

#include "foundation/disk_file_retry_win32.h"
#include "foundation/file_attributes.h"
#include "foundation/file_time.h"
#include "foundation/path_system.h"

namespace qrx {
namespace {

// FILETIME is two 32-bit halves, not one 64-bit integer, so the value is split by shifting here
// and joined the same way in TicksOf.
FILETIME ToFileTime(std::uint64_t ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

std::uint64_t TicksOf(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

bool SetPathTimes(const std::u16string& name, std::uint64_t modified, std::uint64_t created,
                  std::uint64_t accessed) {
  std::uint32_t attributes = FileAttributesOf(name);
  bool readOnly = attributes != kInvalidFileAttributes && (attributes & kAttributeReadOnly) != 0;
  // A read-only file cannot be opened with GENERIC_WRITE, so the attribute has to go before the
  // open. Writing 0 clears the other settable attributes as well; the full word read above is put
  // back at the end.
  if (readOnly) SetAttributes(name, 0);
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Backup semantics let folders be opened too.
  WithLongPathRetry(name.c_str(), [&](const wchar_t* path) {
    handle = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  bool done = false;
  if (handle != INVALID_HANDLE_VALUE) {
    FILETIME times[3] = {ToFileTime(created / 100), ToFileTime(accessed / 100), ToFileTime(modified / 100)};
    // Times come in nanoseconds and are set in ticks of 100. A null pointer tells SetFileTime to
    // leave that time alone, so 0 changes nothing, and neither does any value below one tick, such
    // as 99.
    done = SetFileTime(handle, created / 100 != 0 ? &times[0] : nullptr, accessed / 100 != 0 ? &times[1] : nullptr,
                       modified / 100 != 0 ? &times[2] : nullptr) != FALSE;
    CloseHandle(handle);
  }
  // This runs on failure too, so a name that could not be opened or stamped does not stay
  // writable.
  if (readOnly) SetAttributes(name, attributes);
  return done;
}

std::uint64_t LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return 0;
  }
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  FILETIME localTime;
  // Needed on both paths below: it checks the fields against the calendar, and `localTime` is the
  // input of the older conversion.
  if (!SystemTimeToFileTime(&local, &localTime)) return 0;  // also rejects a day beyond the month
  FILETIME utc;
  if (SystemVersion() >= 0x600) {
    // The zone's rules for that date, not today's daylight saving state.
    SYSTEMTIME universal;
    // A null zone means the active one. A July time converted in January thus gets the July
    // offset, while LocalFileTimeToFileTime would apply the offset in force now.
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) || !SystemTimeToFileTime(&universal, &utc)) {
      return 0;
    }
  } else if (!LocalFileTimeToFileTime(&localTime, &utc)) {
    return 0;
  }
  return TicksOf(utc) * kTimeUnitsPerTick;
}

}  // namespace qrx
