// Bounded copies.
#include "foundation/text_bounded.h"

namespace qrx {
namespace {

template <class Unit>
void Copy(Unit* destination, const Unit* source, std::size_t n) {
  if (n == 0) return;
  std::size_t i = 0;
  // The test on i + 1 keeps one unit for the zero: with n = 4 and "abcdef" the loop copies "abc"
  // and the zero goes to index 3.
  for (; i + 1 < n && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
}

}  // namespace

void CopyBounded(char* destination, const char* source, std::size_t n) { Copy(destination, source, n); }
void CopyBounded(char16_t* destination, const char16_t* source, std::size_t n) { Copy(destination, source, n); }

void AppendBounded(char* destination, const char* source, std::size_t n) {
  if (n == 0) return;
  std::size_t length = 0;
  while (length < n && destination[length] != 0) ++length;
  if (length == n) {
    destination[n - 1] = 0;  // the buffer was not terminated: end it where it is full
    return;
  }
  // length is below n here, so Copy has room at least for the zero. With n = 8 and 5 bytes in
  // place it gets 3 and adds at most two.
  Copy(destination + length, source, n - length);
}

}  // namespace qrx
