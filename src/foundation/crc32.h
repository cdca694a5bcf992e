// CRC-32 of ISO 3309 / ZIP (reflected polynomial 0xEDB88320). Crc32Update
// neither inverts at the start nor at the end: callers start from 0xFFFFFFFF
// and invert the final value. Bulk data takes the fastest path this
// processor has (carry-less multiplication or slicing tables); every path
// gives the results of the byte-at-a-time table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qrx {

using Crc32Table = std::array<std::uint32_t, 256>;

// The 256-entry table (also used by the traditional cipher). It is built at
// compile time, so it is complete before any code runs.
extern const Crc32Table kCrc32Table;
inline const Crc32Table& Crc32Entries() { return kCrc32Table; }

// One step of the table: the traditional cipher updates its keys this way.
inline std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t byte) {
  return kCrc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* bytes, std::size_t length);

// The reference path, one table lookup per byte (tests and benchmarks).
std::uint32_t Crc32UpdateByTable(std::uint32_t crc, const void* bytes, std::size_t length);
// The portable fast path, eight bytes per step (tests and benchmarks).
std::uint32_t Crc32UpdateSliced(std::uint32_t crc, const void* bytes, std::size_t length);
// Whether Crc32Update uses carry-less multiplication on this processor.
bool Crc32UsesClmul();

}  // namespace qrx
