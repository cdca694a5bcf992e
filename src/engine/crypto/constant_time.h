// Comparison of secret-dependent bytes in time that does not depend on where
// they first differ: the password verification value and the authentication code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

bool ConstantTimeEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t length);

}  // namespace qrx
