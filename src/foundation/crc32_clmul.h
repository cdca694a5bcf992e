// The carry-less multiplication path of Crc32Update (x86-64 PCLMULQDQ),
// private to crc32.cpp, which calls it only when CpuHasCarrylessMultiply()
// says so. On other processors it is the sliced path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx::detail {

// `length` must be at least 64.
std::uint32_t Crc32Clmul(std::uint32_t crc, const unsigned char* bytes, std::size_t length);

}  // namespace qrx::detail
