// The path queries on Windows: GetFullPathNameW (with the long-path retry),
// the current directory, GetModuleFileNameW and GetVersionExW.
#include <windows.h>

#include <vector>

#include "foundation/path_long.h"
#include "foundation/path_system.h"
#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

// The two-call pattern of GetFullPathNameW: ask the size, then read.
bool QueryFullPath(const std::u16string& path, std::u16string& out) {
  // This size counts the terminating zero; the length from a successful second call does not.
  DWORD size = GetFullPathNameW(AsWide(path.c_str()), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::vector<wchar_t> buffer(size);
  DWORD length = GetFullPathNameW(AsWide(path.c_str()), size, buffer.data(), nullptr);
  // A length above `size` means the buffer was too small, as when the current directory changed
  // between the calls.
  if (length == 0 || length > size) return false;
  out.assign(AsU16(buffer.data()), length < size ? length : size - 1);
  return true;
}

}  // namespace

std::u16string FullPathName(std::u16string_view path) {
  if (path.empty()) return {};
  // The copy supplies the terminating zero that a view need not have.
  std::u16string plain(path), out;
  if (QueryFullPath(plain, out)) return out;
  std::u16string longForm;
  if (LongPathForm(path, longForm) && QueryFullPath(longForm, out)) return out;
  return plain;
}

bool CurrentDirectory(std::u16string& directory) {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return false;
  std::vector<wchar_t> buffer(size);
  DWORD length = GetCurrentDirectoryW(size, buffer.data());
  // On success the length excludes the zero and is below `size`; a larger one means the directory
  // grew between the calls. `directory` is untouched until this passes.
  if (length == 0 || length >= size) return false;
  directory.assign(AsU16(buffer.data()), length);
  return true;
}

bool ChangeDirectory(std::u16string_view path) {
  std::u16string text(path);
  return SetCurrentDirectoryW(AsWide(text.c_str())) != FALSE;
}

std::u16string ModuleFileName() {
  constexpr DWORD kLargest = 65536;
  std::vector<wchar_t> buffer;
  DWORD size = 256, length = 0;
  for (;;) {
    buffer.assign(size, 0);
    length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return {};
    // A truncated name returns `size` itself, so only a smaller length proves that it fits. The
    // size goes 256, 1024, 4096, 16384, 65536 and then stops.
    if (length < size || size >= kLargest) break;  // fits, or stop growing
    size *= 4;
  }
  std::size_t n = 0;
  while (n < length && n < size && buffer[n] != 0) ++n;
  return std::u16string(AsU16(buffer.data()), n);
}

std::uint32_t SystemVersion() {
  static const std::uint32_t version = [] {
    OSVERSIONINFOW info{};
    // Must be set before the call, which uses it to recognise the structure.
    info.dwOSVersionInfoSize = sizeof info;
    static_assert(sizeof(OSVERSIONINFOW) == 276, "the structure size GetVersionExW expects");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL ok = GetVersionExW(&info);
#pragma GCC diagnostic pop
    if (!ok) return std::uint32_t{0x501};
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return std::uint32_t{0x501};
    // The minor number fills the low byte, so versions compare as plain integers: 6.1 gives 6 x
    // 256 + 1 = 0x601, above 0x600.
    return static_cast<std::uint32_t>(info.dwMajorVersion * 256 + info.dwMinorVersion);
  }();
  return version;
}

}  // namespace qrx
