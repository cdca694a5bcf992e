// CRC-32 tables (built at compile time), the byte-at-a-time and sliced paths,
// and the run-time choice of the bulk path.
#include "foundation/crc32.h"

#include <cstring>

#include "foundation/cpu_features.h"
#include "foundation/crc32_clmul.h"

namespace qrx {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// kSlices[0] is the classic table; kSlices[k][b] is the CRC of byte b followed
// by k zero bytes, so eight bytes can be folded with eight lookups at once.
using SliceTables = std::array<Crc32Table, 8>;

constexpr SliceTables MakeSlices() {
  SliceTables t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][b] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
  return t;
}

constexpr SliceTables kSlices = MakeSlices();
static_assert(kSlices[0][1] == 0x77073096u, "reflected CRC-32 table");

std::uint32_t LoadLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Inputs shorter than this gain nothing from the carry-less path.
constexpr std::size_t kClmulMinLength = 64;

using BulkFn = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t);

std::uint32_t SlicedBulk(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  return Crc32UpdateSliced(crc, p, n);
}

// Asked at each use, so that ForcePortableCode takes effect at once.
BulkFn Bulk() { return CpuHasCarrylessMultiply() ? detail::Crc32Clmul : SlicedBulk; }

}  // namespace

constinit const Crc32Table kCrc32Table = kSlices[0];

std::uint32_t Crc32UpdateByTable(std::uint32_t crc, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < length; ++i) crc = kSlices[0][(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::uint32_t Crc32UpdateSliced(std::uint32_t crc, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (length >= 8) {
    std::uint32_t lo = crc ^ LoadLe32(p);
    std::uint32_t hi = LoadLe32(p + 4);
    crc = kSlices[7][lo & 0xFF] ^ kSlices[6][(lo >> 8) & 0xFF] ^ kSlices[5][(lo >> 16) & 0xFF] ^
          kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][(hi >> 8) & 0xFF] ^
          kSlices[1][(hi >> 16) & 0xFF] ^ kSlices[0][hi >> 24];
    p += 8;
    length -= 8;
  }
  return Crc32UpdateByTable(crc, p, length);
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (length >= kClmulMinLength) return Bulk()(crc, p, length);
  return Crc32UpdateSliced(crc, p, length);
}

bool Crc32UsesClmul() { return Bulk() == detail::Crc32Clmul; }

}  // namespace qrx
