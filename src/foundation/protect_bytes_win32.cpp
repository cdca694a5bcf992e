// Memory protection through CryptProtectMemory and CryptUnprotectMemory,
// looked up in the system's Crypt32.dll once per process; the scramble serves
// when the module or a function is missing.
#include <windows.h>

#include "foundation/error_tracker.h"
#include "foundation/protect_calls_win32.h"
#include "foundation/protect_scramble.h"
#include "foundation/protected_password.h"
#include "foundation/system_dll_win32.h"

namespace qrx {
namespace {

constexpr DWORD kSameProcess = 0;   // CRYPTPROTECTMEMORY_SAME_PROCESS
constexpr DWORD kCrossProcess = 1;  // CRYPTPROTECTMEMORY_CROSS_PROCESS
constexpr std::size_t kBlockSize = 16;  // CRYPTPROTECTMEMORY_BLOCK_SIZE

const ProtectionCalls* g_replacement = nullptr;

const ProtectionCalls& SystemCalls() {
  // Looked up once; a missing module is not looked for again.
  static const ProtectionCalls calls = [] {
    ProtectionCalls found;
    if (HMODULE module = LoadSystemDll(u"Crypt32.dll")) {
      found.protect = reinterpret_cast<ProtectMemoryFn>(
          reinterpret_cast<void*>(GetProcAddress(module, "CryptProtectMemory")));
      found.unprotect = reinterpret_cast<ProtectMemoryFn>(
          reinterpret_cast<void*>(GetProcAddress(module, "CryptUnprotectMemory")));
    }
    return found;
  }();
  return calls;
}

const ProtectionCalls& Calls() { return g_replacement != nullptr ? *g_replacement : SystemCalls(); }

}  // namespace

ScopedProtectionCalls::ScopedProtectionCalls(const ProtectionCalls& calls) : previous_(g_replacement) {
  g_replacement = &calls;
}

ScopedProtectionCalls::~ScopedProtectionCalls() { g_replacement = previous_; }

void ProtectBytes(void* buffer, std::size_t length, bool protect, bool cross_process) {
  ProtectMemoryFn call = protect ? Calls().protect : Calls().unprotect;
  if (call == nullptr) {
    ScrambleBytes(buffer, length, ScrambleKey(cross_process, GetCurrentProcessId()));
    return;
  }
  DWORD blockLength = static_cast<DWORD>(length - length % kBlockSize);
  if (!call(buffer, blockLength, cross_process ? kCrossProcess : kSameProcess)) {
    Errors().ReportText(protect ? u"CryptProtectMemory failed" : u"CryptUnprotectMemory failed");
    Errors().AbortWith(XC_FATAL);
  }
}

}  // namespace qrx
