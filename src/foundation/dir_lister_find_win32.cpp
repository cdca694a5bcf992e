// The find calls on Windows: FindFirstFileW with the long-path retry,
// FindNextFileW and FindClose.
#include <windows.h>

#include "foundation/dir_lister_find.h"
#include "foundation/disk_file_retry_win32.h"
#include "foundation/file_attributes.h"
#include "foundation/path_name.h"

namespace qrx {
namespace {

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void Fill(const WIN32_FIND_DATAW& data, DirEntryInfo& info) {
  info.name = reinterpret_cast<const char16_t*>(data.cFileName);
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.attributes = data.dwFileAttributes;
  info.created_raw = Ticks(data.ftCreationTime);
  info.accessed_raw = Ticks(data.ftLastAccessTime);
  info.modified_raw = Ticks(data.ftLastWriteTime);
}

// The find call matches a mask that ends in a dot also against the name
// without it («x.» finds «x»); for such a name only an entry that keeps the
// last character is the one asked for.
bool KeepsLastUnit(const char16_t* pattern, const WIN32_FIND_DATAW& data) {
  std::size_t length = std::char_traits<wchar_t>::length(data.cFileName);
  return length > 0 && static_cast<char16_t>(data.cFileName[length - 1]) ==
                           pattern[std::char_traits<char16_t>::length(pattern) - 1];
}

}  // namespace

FindHandle FindFirstEntry(const char16_t* pattern, DirEntryInfo& info) {
  // Most names looked up while extracting do not exist yet. The attribute
  // query says so without opening the folder (under Wine, without a request to
  // the server); the find call runs when the name may be there.
  if (!HasWildcards(pattern) && FileAttributesOf(pattern) == kInvalidFileAttributes) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      info.find_error = false;
      return kNoFindHandle;
    }
  }
  WIN32_FIND_DATAW data;
  HANDLE handle = INVALID_HANDLE_VALUE;
  LookUpWithLongPathRetry(pattern, [&](const wchar_t* path) {
    handle = FindFirstFileW(path, &data);
    return handle != INVALID_HANDLE_VALUE;
  });
  if (handle != INVALID_HANDLE_VALUE && PlainFormNamesAnotherEntry(pattern)) {
    while (!KeepsLastUnit(pattern, data)) {
      if (!FindNextFileW(handle, &data)) {
        FindClose(handle);
        handle = INVALID_HANDLE_VALUE;
        SetLastError(ERROR_FILE_NOT_FOUND);
        break;
      }
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    info.find_error = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_NO_MORE_FILES;
    return kNoFindHandle;
  }
  Fill(data, info);
  return reinterpret_cast<FindHandle>(handle);
}

bool FindNextEntry(FindHandle handle, DirEntryInfo& info) {
  WIN32_FIND_DATAW data;
  if (!FindNextFileW(reinterpret_cast<HANDLE>(handle), &data)) {
    info.find_error = GetLastError() != ERROR_NO_MORE_FILES;
    return false;
  }
  Fill(data, info);
  return true;
}

void FindCloseEntry(FindHandle handle) { FindClose(reinterpret_cast<HANDLE>(handle)); }

}  // namespace qrx
