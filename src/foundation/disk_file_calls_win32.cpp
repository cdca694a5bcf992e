// DiskFile's system calls on Windows.
#include <windows.h>

#include "foundation/disk_file_calls.h"
#include "foundation/disk_file_retry_win32.h"

namespace qrx {
namespace {

// FileHandle carries the HANDLE's own bits, so INVALID_HANDLE_VALUE also passes through unchanged
// and stays recognisable to the caller.
HANDLE ToHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

FileHandle Open(const char16_t* name, bool shareWrite) {
  // Without FILE_SHARE_WRITE the open fails with a sharing violation while another handle has the
  // file open for writing.
  DWORD share = FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0);
  // This value is what the caller gets when the name is refused before the lambda ever runs.
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Reading tries the name as given first, also one ending in a dot.
  PlainThenLongPath(name, [&](const wchar_t* path) {
    handle = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  return FromHandle(handle);
}

FileHandle Create(const char16_t* name, bool writeOnly, bool shareRead) {
  DWORD access = writeOnly ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  DWORD share = shareRead ? FILE_SHARE_READ : 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  auto call = [&](const wchar_t* path) {
    // CREATE_ALWAYS empties an existing file, so trying the wrong name here would destroy its
    // contents.
    handle = CreateFileW(path, access, share, nullptr, CREATE_ALWAYS, 0, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  };
  // The plain form would drop a trailing dot or space and create another name.
  if (PlainFormNamesAnotherEntry(name)) {
    CallWithLongPath(name, call);
  } else {
    WithLongPathRetry(name, call);
  }
  return FromHandle(handle);
}

bool Read(FileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* count) {
  DWORD done = 0;
  // At the end of a disk file ReadFile succeeds with zero bytes, so callers must look at the count
  // as well as the result.
  BOOL ok = ReadFile(ToHandle(handle), buffer, size, &done, nullptr);
  *count = done;
  return ok != FALSE;
}

bool IsCharDeviceOrPipe(FileHandle handle) {
  DWORD error = GetLastError();  // the caller still asks about the read's error
  DWORD type = GetFileType(ToHandle(handle));
  SetLastError(error);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool LastErrorIsLockViolation() { return GetLastError() == ERROR_LOCK_VIOLATION; }

bool Write(FileHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* written) {
  DWORD done = 0;
  BOOL ok = WriteFile(ToHandle(handle), buffer, size, &done, nullptr);
  *written = done;
  return ok != FALSE;
}

bool SetPosition(FileHandle handle, std::int64_t distance, int origin, std::int64_t* position) {
  // SetFilePointerEx, not SetFilePointer: its result needs no guess from a
  // possibly stale last error when the low half of a position is 0xFFFFFFFF.
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER now;
  // `origin` goes to the system as it is: 0 counts from the start, 1 from the current position, 2
  // from the end. On failure `*position` is left untouched.
  if (!SetFilePointerEx(ToHandle(handle), move, &now, static_cast<DWORD>(origin))) return false;
  *position = now.QuadPart;
  return true;
}

// The file is cut or extended at the current position, so SetPosition has to come first.
bool SetEnd(FileHandle handle) { return SetEndOfFile(ToHandle(handle)) != FALSE; }

bool Flush(FileHandle handle) { return FlushFileBuffers(ToHandle(handle)) != FALSE; }

// The times are FILETIME ticks of 100 ns. Zero means "leave this time alone": its pointer stays
// null, which SetFileTime skips.
bool SetTimes(FileHandle handle, std::uint64_t created, std::uint64_t accessed, std::uint64_t modified) {
  FILETIME times[3];
  const std::uint64_t ticks[3] = {created, accessed, modified};
  const FILETIME* given[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (ticks[i] == 0) continue;
    times[i].dwLowDateTime = static_cast<DWORD>(ticks[i]);
    // For example 0x01D0000000000005 splits into low 5 and high 0x01D00000.
    times[i].dwHighDateTime = static_cast<DWORD>(ticks[i] >> 32);
    given[i] = &times[i];
  }
  return SetFileTime(ToHandle(handle), given[0], given[1], given[2]) != FALSE;
}

bool Close(FileHandle handle) { return CloseHandle(ToHandle(handle)) != FALSE; }

bool Remove(const char16_t* name) {
  return WithLongPathRetry(name, [](const wchar_t* path) { return DeleteFileW(path) != FALSE; });
}

}  // namespace

const DiskFileCalls& SystemDiskFileCalls() {
  static const DiskFileCalls calls = {Open,  Create, Read,     IsCharDeviceOrPipe, LastErrorIsLockViolation,
                                      Write, SetPosition, SetEnd, Flush, SetTimes, Close, Remove,
                                      // Existing files and attributes go by name (disk_file.h).
                                      nullptr, nullptr};
  return calls;
}

}  // namespace qrx
