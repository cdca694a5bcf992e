// Zero-fills memory with writes the compiler may not remove: used on every
// plain copy of a password and on key material.
#pragma once

#include <cstddef>

namespace qrx {

// Does nothing when `address` is null or `length` is 0.
void WipeBytes(void* address, std::size_t length);

}  // namespace qrx
