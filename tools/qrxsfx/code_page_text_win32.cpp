// The system's own conversion, refusing its best-fit substitutes: a
// character counts as encoded only when it converts back to itself.
#include "qrxsfx/code_page_text.h"

#include <windows.h>

namespace qrxsfx {
namespace {

std::wstring WideOf(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                       nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
  return wide;
}

}  // namespace

bool EncodeInCodePage(unsigned codePage, std::string_view utf8, std::string& out) {
  const std::wstring wide = WideOf(CP_UTF8, utf8);
  if (wide.empty()) return false;
  BOOL usedDefault = FALSE;
  char bytes[16];
  const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), bytes,
                                    sizeof bytes, nullptr, &usedDefault);
  if (n <= 0 || usedDefault || WideOf(codePage, std::string_view(bytes, static_cast<std::size_t>(n))) != wide) {
    return false;
  }
  out.append(bytes, static_cast<std::size_t>(n));
  return true;
}

bool DecodeCodePage(unsigned codePage, std::string_view bytes, std::string& utf8) {
  const std::wstring wide = WideOf(codePage, bytes);
  if (wide.empty() && !bytes.empty()) return false;
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string converted(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), converted.data(), size, nullptr,
                        nullptr);
  }
  utf8 += converted;
  return true;
}

}  // namespace qrxsfx
