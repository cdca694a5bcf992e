// A password kept encrypted in memory. The plain text exists only in buffers
// that callers fill with Get and wipe with WipeBytes right after use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qrx {

// Protects (protect true) or unprotects a buffer in place with the system's
// memory protection when it is available, and with a process-bound scramble
// otherwise. `cross_process` selects the scope that another process of the
// same user can undo. A failing system call is reported and ends the operation
// with XC_FATAL.
void ProtectBytes(void* buffer, std::size_t length, bool protect, bool cross_process);

class ProtectedPassword {
 public:
  static constexpr std::size_t kUnits = 512;  // 1024 bytes, always protected as a whole

  ProtectedPassword();
  ~ProtectedPassword();
  ProtectedPassword(const ProtectedPassword&) = delete;
  ProtectedPassword& operator=(const ProtectedPassword&) = delete;

  // Stores `text` (cut to 512 units; a text of 512 units keeps no terminator).
  // An empty text leaves the object not set.
  void Set(const char16_t* text);
  // Copies the plain text into `destination`, always terminated at capacity - 1.
  // Callers pass a capacity of kUnits and wipe the destination after use.
  void Get(char16_t* destination, std::size_t capacity) const;
  bool IsSet() const { return is_set_; }
  // Forgets the password and zero-fills the whole buffer.
  void Clear();

 private:
  std::unique_ptr<char16_t[]> buffer_;
  bool is_set_ = false;
};

}  // namespace qrx
