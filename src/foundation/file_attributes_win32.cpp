// Attributes, deletion and folders on Windows, each with the long-path retry.
#include <windows.h>

#include "foundation/disk_file_retry_win32.h"
#include "foundation/file_attributes.h"

namespace qrx {

bool RefuseOverlongName(const char16_t* name) {
  if (FitsSystemPathLimit(name)) return false;
  SetLastError(ERROR_FILENAME_EXCED_RANGE);
  return true;
}

std::uint32_t FileAttributesOf(const std::u16string& name) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  LookUpWithLongPathRetry(name.c_str(), [&](const wchar_t* path) {
    attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES;
  });
  return attributes;
}

namespace {

// The attributes SetFileAttributesW sets; "normal" is none of them.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

// A name that has the attributes already is left alone: a new file usually
// has the one an entry gives it (the archive attribute), and asking costs less
// than setting (under Wine, a set opens the file through the server).
bool SetAttributes(const std::u16string& name, std::uint32_t attributes) {
  const std::uint32_t current = FileAttributesOf(name);
  if (current != INVALID_FILE_ATTRIBUTES && (current & kSettableAttributes) == (attributes & kSettableAttributes)) {
    return true;
  }
  return WithLongPathRetry(name.c_str(),
                           [&](const wchar_t* path) { return SetFileAttributesW(path, attributes) != FALSE; });
}

bool DeleteOutputFile(const std::u16string& name) {
  return WithLongPathRetry(name.c_str(), [](const wchar_t* path) { return DeleteFileW(path) != FALSE; });
}

bool RemoveFolder(const std::u16string& name) {
  return WithLongPathRetry(name.c_str(), [](const wchar_t* path) { return RemoveDirectoryW(path) != FALSE; });
}

namespace {

int FolderFailure(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFolderPathNotFound : kFolderFailed;
}

}  // namespace

int CreateFolder(const std::u16string& name, bool setAttributes, std::uint32_t attributes) {
  auto make = [](const wchar_t* path) { return CreateDirectoryW(path, nullptr) != FALSE; };
  if (RefuseOverlongName(name.c_str())) return kFolderFailed;
  // The plain form would drop a trailing dot or space and make another folder.
  bool plainTried = !PlainFormNamesAnotherEntry(name.c_str());
  bool created = plainTried && make(WideName(name.c_str()));
  if (!created) {
    DWORD error = plainTried ? GetLastError() : ERROR_ALREADY_EXISTS;
    if (FileAttributesOf(name) != INVALID_FILE_ATTRIBUTES) {
      SetLastError(error);
      return FolderFailure(error);
    }
    if (plainTried) SetLastError(error);
    if (!CallWithLongPath(name.c_str(), make)) return FolderFailure(GetLastError());
  }
  if (setAttributes) SetAttributes(name, attributes);
  return kFolderCreated;
}

}  // namespace qrx
