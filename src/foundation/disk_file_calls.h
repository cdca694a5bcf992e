// The system calls under DiskFile, as one table of functions. Each platform
// supplies the table (disk_file_calls_win32.cpp, disk_file_calls_posix.cpp);
// tests may put a table of their own in place to make a call fail.
#pragma once

#include <cstdint>

namespace qrx {

// A system file handle (a HANDLE on Windows, a descriptor elsewhere).
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFileHandle = -1;  // INVALID_HANDLE_VALUE

// Why createNew made no file.
enum class CreateNewFailure { kExists, kPathNotFound, kOther };

struct DiskFileCalls {
  // Opens for reading (sequential scan), trying the long-path form when the
  // plain name fails. Returns kNoFileHandle on failure.
  FileHandle (*open)(const char16_t* name, bool shareWrite);
  // Creates or truncates. A name ending in a dot or a space is created only
  // through the long-path form. Returns kNoFileHandle on failure.
  FileHandle (*create)(const char16_t* name, bool writeOnly, bool shareRead);
  bool (*read)(FileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* count);
  // Whether the handle is a character device or a pipe.
  bool (*isCharDeviceOrPipe)(FileHandle handle);
  // Whether the last failure was a lock violation.
  bool (*lastErrorIsLockViolation)();
  // Reports in *written what the call wrote, also when it fails.
  bool (*write)(FileHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* written);
  // Moves by `distance` from origin 0, 1 or 2 and gives the new position.
  bool (*setPosition)(FileHandle handle, std::int64_t distance, int origin, std::int64_t* position);
  bool (*setEnd)(FileHandle handle);
  bool (*flush)(FileHandle handle);
  // Times in the system's 100-nanosecond ticks since 1601; 0 leaves one unchanged.
  bool (*setTimes)(FileHandle handle, std::uint64_t created, std::uint64_t accessed, std::uint64_t modified);
  bool (*close)(FileHandle handle);
  // Deletes by name, trying the long-path form when the plain name fails.
  bool (*remove)(const char16_t* name);
  // Optional (null where the platform goes by name instead): creates a file
  // only if no entry of that name exists, a link included, which it never
  // follows. Returns kNoFileHandle and sets *failure when it made none.
  FileHandle (*createNew)(const char16_t* name, bool writeOnly, CreateNewFailure* failure);
  // Optional, as createNew: sets the attribute word through an open handle.
  bool (*setAttributes)(FileHandle handle, std::uint32_t attributes);
};

// The platform's table.
const DiskFileCalls& SystemDiskFileCalls();

// The table DiskFile uses: the platform's unless a test replaced it.
const DiskFileCalls& ActiveDiskFileCalls();

// Puts `calls` in place for the life of the object (tests only).
class ScopedDiskFileCalls {
 public:
  explicit ScopedDiskFileCalls(const DiskFileCalls& calls);
  ~ScopedDiskFileCalls();
  ScopedDiskFileCalls(const ScopedDiskFileCalls&) = delete;
  ScopedDiskFileCalls& operator=(const ScopedDiskFileCalls&) = delete;

 private:
  const DiskFileCalls* previous_;
};

}  // namespace qrx
