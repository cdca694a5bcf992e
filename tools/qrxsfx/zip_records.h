// The ZIP records the builder writes (PKWARE APPNOTE): local and central
// headers with the extra blocks it uses, and the end records. ZIP64 fields
// appear only where a value does not fit the classic field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrxsfx {

constexpr std::uint32_t kDosAttributeReadOnly = 0x01;
constexpr std::uint32_t kDosAttributeFolder = 0x10;
constexpr std::uint32_t kDosAttributeArchive = 0x20;

struct MemberRecord {
  std::string name;              // UTF-8, "/" between components, folders end in "/"
  std::uint16_t method = 0;      // of the data: 0 stored, 8 Deflate, 14 LZMA
  bool lzmaEndMarker = false;    // the LZMA stream ends with its marker (general purpose bit 1)
  bool aes = false;              // WinZip AES-256 (AE-2): method 99 in the headers
  std::uint32_t crc = 0;         // 0 in AE-2 members
  std::uint64_t size = 0;
  std::uint64_t packedSize = 0;  // everything between the local header and the next one
  std::uint64_t localOffset = 0; // from the start of the file, module image included
  std::int64_t modified = 0;     // seconds since 1970-01-01 UTC
  std::uint32_t attributes = 0;  // DOS attributes
  // The local header holds a ZIP64 block with both sizes. Decided before the
  // data is written, from the file's size, because it fixes the header's length.
  bool zip64Local = false;
};

// A ZIP64 local block is needed for members of this size or more.
constexpr std::uint64_t kZip64Threshold = 0xFFFFFFFF;

std::vector<std::uint8_t> LocalHeader(const MemberRecord& member);
std::vector<std::uint8_t> CentralHeader(const MemberRecord& member);

// The ZIP64 end record and its locator when a count, the directory's size or
// its offset needs them, then the end record with `comment`.
std::vector<std::uint8_t> EndRecords(std::uint64_t entries, std::uint64_t directoryOffset,
                                     std::uint64_t directorySize, const std::string& comment);

// MS-DOS date (high 16 bits) and time (low 16 bits) of a UTC time, clamped to
// the years 1980 to 2107 the format can hold.
std::uint32_t DosDateTime(std::int64_t unixSeconds);

}  // namespace qrxsfx
