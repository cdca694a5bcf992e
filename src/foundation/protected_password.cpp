/*
 * Keeps one password in a fixed heap buffer and decrypts it only in the caller's copy. Set wipes,
 * copies the text in and protects the buffer in place; Get copies the protected units out and
 * unprotects that copy, so the member buffer stays as it is. The is_set_ flag tells protected
 * content from plain zeros, which must not be unprotected.
 */
#include "foundation/protected_password.h"

#include <algorithm>
#include <cstring>

#include "foundation/wipe.h"

namespace qrx {

ProtectedPassword::ProtectedPassword() : buffer_(new char16_t[kUnits]) {
  WipeBytes(buffer_.get(), kUnits * sizeof(char16_t));
}

ProtectedPassword::~ProtectedPassword() { Clear(); }

void ProtectedPassword::Clear() {
  is_set_ = false;
  WipeBytes(buffer_.get(), kUnits * sizeof(char16_t));
}

void ProtectedPassword::Set(const char16_t* text) {
  Clear();
  if (text == nullptr || text[0] == 0) return;
  is_set_ = true;
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  // The terminator is copied too when there is room for it.
  std::memcpy(buffer_.get(), text, std::min(length + 1, kUnits) * sizeof(char16_t));
  // The scope argument must stay the same as in Get, which undoes this call on its copy.
  ProtectBytes(buffer_.get(), kUnits * sizeof(char16_t), true, false);
}

void ProtectedPassword::Get(char16_t* destination, std::size_t capacity) const {
  if (capacity == 0) return;
  if (!is_set_) {
    destination[0] = 0;
    return;
  }
  std::size_t units = std::min(kUnits, capacity);
  std::memcpy(destination, buffer_.get(), units * sizeof(char16_t));
  ProtectBytes(destination, capacity * sizeof(char16_t), false, false);
  destination[capacity - 1] = 0;
}

}  // namespace qrx
