// CRC-32 tables (the classic one built at compile time, the slices on first
// use), the byte-at-a-time and sliced paths, and the run-time choice of the
// bulk path.
#include "foundation/crc32.h"

#include <cstring>

#include "foundation/cpu_features.h"
#include "foundation/crc32_clmul.h"

namespace qrx {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

constexpr Crc32Table MakeTable() {
  Crc32Table t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[b] = c;
  }
  return t;
}

// slices[0] is the classic table; slices[k][b] is the CRC of byte b followed
// by k zero bytes, so eight bytes can be folded with eight lookups at once.
using SliceTables = std::array<Crc32Table, 8>;

// Built on first use, not at compile time: the module file need not carry
// 8 KB that take microseconds to make.
SliceTables MakeSlices(const Crc32Table& table) {
  SliceTables t;
  t[0] = table;
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
  return t;
}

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

constinit const Crc32Table kCrc32Table = MakeTable();
static_assert(MakeTable()[1] == 0x77073096u, "reflected CRC-32 table");

namespace {

const SliceTables& Slices() {
  static const SliceTables slices = MakeSlices(kCrc32Table);
  return slices;
}

}  // namespace

std::uint32_t Crc32UpdateByTable(std::uint32_t crc, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < length; ++i) crc = kCrc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::uint32_t Crc32UpdateSliced(std::uint32_t crc, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  const SliceTables& slices = Slices();
  while (length >= 8) {
    std::uint32_t lo = crc ^ LoadLe32(p);
    std::uint32_t hi = LoadLe32(p + 4);
    crc = slices[7][lo & 0xFF] ^ slices[6][(lo >> 8) & 0xFF] ^ slices[5][(lo >> 16) & 0xFF] ^
          slices[4][lo >> 24] ^ slices[3][hi & 0xFF] ^ slices[2][(hi >> 8) & 0xFF] ^
          slices[1][(hi >> 16) & 0xFF] ^ slices[0][hi >> 24];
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
