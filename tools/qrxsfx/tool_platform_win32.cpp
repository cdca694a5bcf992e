// The tool on Windows: the wide-character API for every name, with the
// long-path form for names beyond the classic limit.
#include "qrxsfx/tool_platform.h"

#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>
#include <io.h>

#include <algorithm>
#include <cwchar>

#include "foundation/text_convert.h"

namespace qrxsfx {
namespace {

// Names this long or longer get the long-path form; below, the plain form
// keeps relative names and error texts as the user wrote them.
constexpr std::size_t kLongPathFrom = 240;
constexpr ULONGLONG kTicksTo1970 = 116444736000000000ull;  // 100 ns units from 1601 to 1970

std::wstring Wide(std::string_view utf8) {
  std::u16string text;
  qrx::Utf8ToWide(utf8, text);
  return std::wstring(text.begin(), text.end());
}

std::string Utf8(std::wstring_view wide) { return qrx::WideToUtf8(std::u16string(wide.begin(), wide.end())); }

std::wstring WidePath(const std::string& utf8) {
  std::wstring path = Wide(utf8);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (path.size() < kLongPathFrom || path.rfind(L"\\\\?\\", 0) == 0) return path;
  // With no buffer the call returns the size needed, counting the closing null; the second call
  // returns the length without it. A result of size or more therefore means that the name did not
  // fit.
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Example for the rounding: one tick before 1970 gives ticks = -1, then -((1 + 9999999) /
// 10000000) = -1, where plain division would give 0.
std::int64_t UnixSeconds(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) -
      static_cast<std::int64_t>(kTicksTo1970);
  // Rounds towards the past, so a time before 1970 keeps its second.
  return ticks >= 0 ? ticks / 10000000 : -((-ticks + 9999999) / 10000000);
}

// Asks only for attributes and shares everything, so a file that another program holds open can
// still be queried. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. The caller
// closes the handle.
HANDLE OpenForQuery(const std::wstring& path, bool followLinks) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

}  // namespace

// Ignores its parameters and splits the wide command line instead, so no character is lost to the
// ANSI code page. The program's own name is skipped.
std::vector<std::string> ToolArguments(int, char**) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(WidePath(utf8)); }
std::string Utf8Path(const std::filesystem::path& path) { return Utf8(path.wstring()); }

std::string LastSystemError() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length && text ? std::wstring(text, length) : L"system error " + std::to_wstring(code);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
    message.pop_back();
  }
  return Utf8(message);
}

// isLink comes from the name itself, the rest from the opened handle, so a followed link reports
// its target's kind, size and time with isLink still set.
bool StatPath(const std::string& path, bool followLinks, PathInfo& info) {
  info = PathInfo{};
  const std::wstring wide = WidePath(path);
  const DWORD own = GetFileAttributesW(wide.c_str());
  if (own == INVALID_FILE_ATTRIBUTES) return false;
  info.isLink = (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const HANDLE handle = OpenForQuery(wide, followLinks);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION data;
  const BOOL ok = GetFileInformationByHandle(handle, &data);
  // CloseHandle may change the last error, so the code is kept and put back for LastSystemError.
  const DWORD error = GetLastError();
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (!ok) {
    SetLastError(error);
    return false;
  }
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.kind = folder ? PathKind::kFolder : type == FILE_TYPE_DISK ? PathKind::kFile : PathKind::kOther;
  info.size = folder ? 0 : (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.modified = UnixSeconds(data.ftLastWriteTime);
  info.readOnly = !folder && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.id = {data.dwVolumeSerialNumber, (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow};
  return true;
}

// Appends to names without clearing it. False can come after some names were added, so the list is
// complete only on true.
bool ListFolder(const std::string& path, std::vector<std::string>& names) {
  std::wstring pattern = WidePath(path);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  // A folder normally yields at least the dot entries, but the root of an empty drive has none;
  // finding nothing there counts as an empty folder.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(search, &found));
  // FindNextFileW returns false both at the end and on failure; only the error code tells them
  // apart, and it is saved before FindClose can change it.
  const DWORD error = GetLastError();
  FindClose(search);
  SetLastError(error);
  return error == ERROR_NO_MORE_FILES;
}

std::string ResolvedPath(const std::string& path) {
  const HANDLE handle = OpenForQuery(WidePath(path), true);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
  // On success the length leaves out the closing null; when the buffer is too small it is the size
  // needed, so the call is repeated once with more room.
  if (length >= resolved.size()) {
    resolved.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
  }
  CloseHandle(handle);
  if (length == 0 || length >= resolved.size()) return {};
  resolved.resize(length);
  // The UNC prefix must be tested first, because the shorter one matches it too.
  // \\?\UNC\server\share loses 8 characters and becomes \\server\share; \\?\C:\x loses 4.
  if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    resolved = L"\\\\" + resolved.substr(8);
  } else if (resolved.rfind(L"\\\\?\\", 0) == 0) {
    resolved = resolved.substr(4);
  }
  return Utf8(resolved);
}

// Compares text only, ignoring case, so both names should come in the same full form, as from
// ResolvedPath. The prefix must end at a separator: C:\a\bc is not within C:\a\b, but C:\a\b\c is.
// A folder is within itself.
bool IsWithin(const std::string& path, const std::string& folder) {
  const std::wstring p = Wide(path), f = Wide(folder);
  if (p.size() < f.size() || CompareStringOrdinal(p.c_str(), static_cast<int>(f.size()), f.c_str(),
                                                  static_cast<int>(f.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  return p.size() == f.size() || p[f.size()] == L'\\' || (!f.empty() && f.back() == L'\\');
}

SystemFile::~SystemFile() { Close(); }

bool SystemFile::OpenRead(const std::string& path) {
  Close();
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<std::intptr_t>(handle);
  return IsOpen();
}

// CREATE_NEW checks and creates in one step, so two runs cannot take the same name. Bytes 0a ff 00
// 1c give the ending .0aff001c. Only a name already taken leads to another try, up to 100; created
// is set only on success.
bool SystemFile::CreateUnique(const std::string& prefix, std::string& created) {
  Close();
  for (int attempt = 0; attempt < 100 && !IsOpen(); ++attempt) {
    std::uint8_t random[4];
    if (!RandomBytes(random, sizeof random)) return false;
    char ending[16];
    std::snprintf(ending, sizeof ending, ".%02x%02x%02x%02x", random[0], random[1], random[2], random[3]);
    const std::string name = prefix + ending;
    const HANDLE handle = CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(handle);
      created = name;
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
      return false;
    }
  }
  return IsOpen();
}

// Reaching the end of the file is a success with got below count, so callers must check got. The
// offset goes with each call in OVERLAPPED, whatever the file pointer says: 0x140000000 is split
// into OffsetHigh 1 and Offset 0x40000000.
bool SystemFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    const std::uint64_t at = offset + got;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(AsHandle(handle_), bytes + got, chunk, &n, &position)) return GetLastError() == ERROR_HANDLE_EOF;
    if (n == 0) break;
    got += n;
  }
  return true;
}

bool SystemFile::WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD n = 0;
    // A write of zero bytes counts as failure, or the loop might never end. Earlier pieces stay
    // written.
    if (!WriteFile(AsHandle(handle_), bytes, chunk, &n, &position) || n == 0) return false;
    bytes += n;
    count -= n;
    offset += n;
  }
  return true;
}

bool SystemFile::Truncate(std::uint64_t size) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(AsHandle(handle_), position, nullptr, FILE_BEGIN) && SetEndOfFile(AsHandle(handle_));
}

bool SystemFile::MarkExecutable() { return true; }

// The handle is forgotten before it is closed, so a failed close is reported once and the
// destructor does not close it again.
bool SystemFile::Close() {
  if (!IsOpen()) return true;
  const HANDLE handle = AsHandle(handle_);
  handle_ = kNoHandle;
  return CloseHandle(handle) != 0;
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
bool RenameReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidePath(path).c_str()) != 0; }

// GetTempPathW ends its result in a backslash, so the name is added directly. Only a name already
// taken leads to a new try; empty text means failure.
std::string MakeScratchFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[4];
    if (!RandomBytes(random, sizeof random)) return {};
    wchar_t name[32];
    std::swprintf(name, 32, L"qrxsfx-%02x%02x%02x%02x", random[0], random[1], random[2], random[3]);
    const std::wstring folder = std::wstring(temp, length) + name;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return Utf8(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

bool RandomBytes(std::uint8_t* bytes, std::size_t count) {
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::string SelfPath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    // A name that does not fit is cut and the buffer size returned, so only a shorter length
    // proves it whole. The buffer grows from 260 to 1040, 4160, 16640 and 66560 characters, then
    // the search ends.
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return Utf8(std::wstring_view(name.data(), length));
    if (name.size() >= 65536) return {};
    name.resize(name.size() * 4);
  }
}

std::string EnvironmentText(const char* name) {
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  return value ? Utf8(value) : "";
}

}  // namespace qrxsfx
