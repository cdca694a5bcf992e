// The memory-protection functions ProtectBytes calls, looked up in
// Crypt32.dll once per process. Tests may put others in place (Wine's are
// stubs that leave the bytes as they are).
#pragma once

#include <windows.h>

namespace qrx {

using ProtectMemoryFn = BOOL(WINAPI*)(LPVOID data, DWORD length, DWORD flags);

struct ProtectionCalls {
  ProtectMemoryFn protect = nullptr;    // CryptProtectMemory, or null: use the scramble
  ProtectMemoryFn unprotect = nullptr;  // CryptUnprotectMemory, or null: use the scramble
};

// Replaces the looked-up functions for the life of the object (tests only).
class ScopedProtectionCalls {
 public:
  explicit ScopedProtectionCalls(const ProtectionCalls& calls);
  ~ScopedProtectionCalls();
  ScopedProtectionCalls(const ScopedProtectionCalls&) = delete;
  ScopedProtectionCalls& operator=(const ScopedProtectionCalls&) = delete;

 private:
  const ProtectionCalls* previous_;
};

}  // namespace qrx
