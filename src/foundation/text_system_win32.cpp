// The text services on Windows: MultiByteToWideChar and WideCharToMultiByte
// with the system's ANSI and OEM code pages, CompareStringW, CharUpperW and
// FoldStringW.
#include <windows.h>

#include <climits>
#include <vector>

#include "foundation/text_system.h"
#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

UINT CodePageOf(SystemCodePage page) { return page == SystemCodePage::kOem ? CP_OEMCP : CP_ACP; }

int ClampToInt(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::size_t SystemBytesToWide(SystemCodePage page, const char* bytes, char16_t* destination,
                              std::size_t capacity) {
  int n = MultiByteToWideChar(CodePageOf(page), 0, bytes, -1, AsWide(destination), ClampToInt(capacity));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t SystemWideToBytes(SystemCodePage page, const char16_t* text, char* destination,
                              std::size_t capacity) {
  int n = WideCharToMultiByte(CodePageOf(page), 0, AsWide(text), -1, destination, ClampToInt(capacity),
                              nullptr, nullptr);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void SystemOemToAnsi(char* bytes, std::size_t length) {
  // OemToCharBuffA works in place when source and destination are the same.
  while (length > 0) {
    DWORD chunk = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(length);
    OemToCharBuffA(bytes, bytes, chunk);
    bytes += chunk;
    length -= chunk;
  }
}

int SystemCompareNoCase(const char16_t* a, int lengthA, const char16_t* b, int lengthB) {
  return CompareStringW(LOCALE_USER_DEFAULT, SORT_STRINGSORT | NORM_IGNORECASE, AsWide(a), lengthA, AsWide(b),
                        lengthB);
}

char16_t SystemUpperChar(char16_t unit) {
  // CharUpperW takes a single character in the low word of its pointer argument.
  auto mapped = reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(unit))));
  return static_cast<char16_t>(mapped & 0xFFFF);
}

bool SystemPrecompose(std::u16string& text) {
  if (text.empty()) return true;
  int length = ClampToInt(text.size());
  int needed = FoldStringW(MAP_PRECOMPOSED, AsWide(text.c_str()), length, nullptr, 0);
  if (needed <= 0) return false;
  std::vector<wchar_t> buffer(static_cast<std::size_t>(needed));
  int written = FoldStringW(MAP_PRECOMPOSED, AsWide(text.c_str()), length, buffer.data(), needed);
  if (written <= 0) return false;
  text.assign(AsU16(buffer.data()), static_cast<std::size_t>(written));
  return true;
}

}  // namespace qrx
