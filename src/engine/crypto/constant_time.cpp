#include "engine/crypto/constant_time.h"

namespace qrx {

bool ConstantTimeEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  // Every byte is read; the volatile accumulator keeps the compiler from
  // turning the loop into an early-exit comparison.
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < length; ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace qrx
