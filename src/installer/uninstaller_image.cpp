// Where the executable image ends inside the module file.
#include "installer/uninstaller_image.h"

#include <algorithm>

namespace qrx {
namespace {

constexpr std::size_t kPeOffsetField = 0x3C;   // e_lfanew in the DOS header
constexpr std::size_t kSectionCount = 6;       // NumberOfSections, after the signature
constexpr std::size_t kOptionalSize = 20;      // SizeOfOptionalHeader
constexpr std::size_t kFileHeaderSize = 24;    // signature and file header
constexpr std::size_t kSectionEntrySize = 40;
constexpr std::size_t kRawSize = 16;           // SizeOfRawData in a section entry
constexpr std::size_t kRawPointer = 20;        // PointerToRawData

std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::optional<std::uint64_t> ExecutableImageLength(const std::uint8_t* headers, std::size_t size,
                                                   std::uint64_t fileLength) {
  if (size < kPeOffsetField + 4 || headers[0] != 'M' || headers[1] != 'Z') return std::nullopt;
  const std::size_t pe = Get32(headers + kPeOffsetField);
  if (pe > size || size - pe < kFileHeaderSize || Get32(headers + pe) != 0x00004550) return std::nullopt;
  const std::size_t sections = Get16(headers + pe + kSectionCount);
  const std::size_t table = pe + kFileHeaderSize + Get16(headers + pe + kOptionalSize);
  if (sections == 0 || table > size || (size - table) / kSectionEntrySize < sections) return std::nullopt;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::uint8_t* entry = headers + table + i * kSectionEntrySize;
    end = std::max<std::uint64_t>(end, std::uint64_t{Get32(entry + kRawPointer)} + Get32(entry + kRawSize));
  }
  if (end == 0 || end > fileLength) return std::nullopt;
  return end;
}

}  // namespace qrx
