// DiskFile's system calls on POSIX, so the engine runs natively. Backslashes
// become slashes at the call. There is no long-path form, no share mode and no
// mandatory lock here, and no creation time can be set: those parts of the
// Windows behaviour are absent.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "foundation/disk_file_calls.h"
#include "foundation/disk_file_name_posix.h"
#include "foundation/file_attributes_posix.h"

namespace qrx {
namespace {

int ToFd(FileHandle handle) { return static_cast<int>(handle); }

FileHandle Open(const char16_t* name, bool) {
  int fd = ::open(PosixName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoFileHandle;
  // Windows refuses to open a folder as a file; so do we.
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return kNoFileHandle;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

FileHandle Create(const char16_t* name, bool writeOnly, bool) {
  int flags = (writeOnly ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC | O_CLOEXEC;
  int fd = ::open(PosixName(name).c_str(), flags, 0666);
  return fd < 0 ? kNoFileHandle : fd;
}

// O_EXCL fails on any entry of the name, a dangling link too, and never
// creates through a link.
FileHandle CreateNew(const char16_t* name, bool writeOnly, CreateNewFailure* failure) {
  int flags = (writeOnly ? O_WRONLY : O_RDWR) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(PosixName(name).c_str(), flags, 0666);
  if (fd >= 0) return fd;
  *failure = errno == EEXIST ? CreateNewFailure::kExists
             : errno == ENOENT ? CreateNewFailure::kPathNotFound
                               : CreateNewFailure::kOther;
  return kNoFileHandle;
}

// As SetAttributes does by name, without looking the name up again.
bool SetHandleAttributes(FileHandle handle, std::uint32_t attributes) {
  struct stat info;
  if (fstat(ToFd(handle), &info) != 0) return false;
  const mode_t mode = info.st_mode & 07777;
  const mode_t wanted = ModeForAttributes(mode, attributes);
  return wanted == mode || fchmod(ToFd(handle), wanted) == 0;
}

bool Read(FileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* count) {
  ssize_t done;
  do {
    done = ::read(ToFd(handle), buffer, size);
  } while (done < 0 && errno == EINTR);
  *count = done < 0 ? 0 : static_cast<std::uint32_t>(done);
  return done >= 0;
}

bool IsCharDeviceOrPipe(FileHandle handle) {
  int error = errno;
  struct stat info;
  bool result = fstat(ToFd(handle), &info) == 0 &&
                (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
  errno = error;
  return result;
}

bool LastErrorIsLockViolation() { return false; }

// Like WriteFile: all of it or a failure, with the count written before it.
bool Write(FileHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* written) {
  const auto* next = static_cast<const char*>(buffer);
  *written = 0;
  while (*written < size) {
    ssize_t done = ::write(ToFd(handle), next + *written, size - *written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    *written += static_cast<std::uint32_t>(done);
  }
  return true;
}

bool SetPosition(FileHandle handle, std::int64_t distance, int origin, std::int64_t* position) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) {
    errno = EINVAL;
    return false;
  }
  off_t now = lseek(ToFd(handle), distance, kWhence[origin]);
  if (now < 0) return false;
  *position = now;
  return true;
}

bool SetEnd(FileHandle handle) {
  off_t now = lseek(ToFd(handle), 0, SEEK_CUR);
  return now >= 0 && ftruncate(ToFd(handle), now) == 0;
}

bool Flush(FileHandle handle) { return fdatasync(ToFd(handle)) == 0; }

// 100-nanosecond ticks from 1601 to 1970.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

timespec ToTimespec(std::uint64_t ticks) {
  timespec result;
  if (ticks == 0) {
    result.tv_sec = 0;
    result.tv_nsec = UTIME_OMIT;
    return result;
  }
  std::int64_t sinceEpoch = static_cast<std::int64_t>(ticks) - kTicksTo1970;
  std::int64_t seconds = sinceEpoch / 10000000;
  std::int64_t rest = sinceEpoch % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  result.tv_sec = static_cast<time_t>(seconds);
  result.tv_nsec = static_cast<long>(rest * 100);
  return result;
}

bool SetTimes(FileHandle handle, std::uint64_t, std::uint64_t accessed, std::uint64_t modified) {
  const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
  return futimens(ToFd(handle), times) == 0;
}

bool Close(FileHandle handle) { return ::close(ToFd(handle)) == 0; }

bool Remove(const char16_t* name) { return ::unlink(PosixName(name).c_str()) == 0; }

}  // namespace

const DiskFileCalls& SystemDiskFileCalls() {
  static const DiskFileCalls calls = {Open,  Create, Read,     IsCharDeviceOrPipe, LastErrorIsLockViolation,
                                      Write, SetPosition, SetEnd, Flush, SetTimes, Close, Remove,
                                      CreateNew, SetHandleAttributes};
  return calls;
}

}  // namespace qrx
