// Registry values through ADVAPI32.
#include "installer/registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

// Reads and writes registry text under one of two root keys, opening and closing the key within
// each call. A read asks for the size first, then fetches the data into a buffer capped at this
// many UTF-16 units, terminator included.
constexpr DWORD kMaxValueUnits = 65536;

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

bool ReadRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                        std::u16string& out, const std::u16string& fallback) {
  // Set first, so every failure path below leaves the fallback in place.
  out = fallback;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(RootKey(root), AsWide(key.c_str()), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
  DWORD bytes = 0;
  bool ok = RegQueryValueExW(handle, AsWide(name.c_str()), nullptr, nullptr, nullptr, &bytes) == ERROR_SUCCESS;
  if (ok) {
    // The extra unit leaves room for a terminator the stored data may lack: "abc" stored as 6
    // bytes gives 3 + 1 = 4 units. Data larger than the capped buffer makes the second query fail,
    // which yields the fallback.
    DWORD units = std::min<DWORD>(std::max<DWORD>(bytes / sizeof(wchar_t), static_cast<DWORD>(fallback.size())) + 1,
                                  kMaxValueUnits);
    std::vector<wchar_t> buffer(units, L'\0');
    DWORD size = units * sizeof(wchar_t);
    ok = RegQueryValueExW(handle, AsWide(name.c_str()), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                          &size) == ERROR_SUCCESS;
    if (ok) {
      // Terminates the text at the length actually read, at the latest in the last unit. Empty
      // data thus gives an empty text and true.
      buffer[std::min<DWORD>(size / sizeof(wchar_t), units - 1)] = L'\0';
      out = AsU16(buffer.data());
    }
  }
  RegCloseKey(handle);
  return ok;
}

void WriteRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                         const std::u16string& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(RootKey(root), AsWide(key.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The size is in bytes and includes the terminator: "abc" is written as (3 + 1) * 2 = 8 bytes.
  RegSetValueExW(handle, AsWide(name.c_str()), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(handle);
}

void WriteRegistryNumber(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                         std::uint32_t value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(RootKey(root), AsWide(key.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const DWORD number = value;
  RegSetValueExW(handle, AsWide(name.c_str()), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(handle);
}

bool DeleteRegistryKey(RegistryRoot root, const std::u16string& key) {
  const LSTATUS status = RegDeleteKeyW(RootKey(root), AsWide(key.c_str()));
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace qrx
