// Memory protection through CryptProtectMemory, looked up in Crypt32.dll once;
// the scramble serves when the functions are missing.
#include <windows.h>

#include "foundation/protect_scramble.h"
#include "foundation/protected_password.h"

namespace qrx {
namespace {

using ProtectFn = BOOL(WINAPI*)(LPVOID, DWORD, DWORD);

struct ProtectionFunctions {
  ProtectFn protect = nullptr;
  ProtectFn unprotect = nullptr;
};

const ProtectionFunctions& Functions() {
  static const ProtectionFunctions functions = [] {
    ProtectionFunctions f;
    wchar_t path[MAX_PATH];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 12 >= MAX_PATH) return f;
    lstrcatW(path, L"\\Crypt32.dll");
    if (HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
      f.protect = reinterpret_cast<ProtectFn>(reinterpret_cast<void*>(GetProcAddress(module, "CryptProtectMemory")));
      f.unprotect = reinterpret_cast<ProtectFn>(reinterpret_cast<void*>(GetProcAddress(module, "CryptUnprotectMemory")));
    }
    return f;
  }();
  return functions;
}

}  // namespace

void ProtectBytes(void* buffer, std::size_t length, bool protect, bool cross_process) {
  ProtectFn call = protect ? Functions().protect : Functions().unprotect;
  if (call == nullptr) {
    ScrambleBytes(buffer, length, GetCurrentProcessId());
    return;
  }
  DWORD blockLength = static_cast<DWORD>(length & ~static_cast<std::size_t>(15));
  call(buffer, blockLength, cross_process ? 1 : 0);
}

}  // namespace qrx
