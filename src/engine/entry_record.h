// Records read from the archive's end record and central directory.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

// WinZip AES information of an entry (extra field 0x9901).
struct AesEntryInfo {
  bool present = false;
  bool isAe1 = false;             // vendor version 1: the CRC is checked too
  std::uint8_t strength = 0;      // 1, 2, 3: 128, 192, 256-bit keys
  std::uint16_t actualMethod = 0; // compression method of the data inside
};

// Bits of EntryRecord::flags.
constexpr std::uint32_t kEntryEncrypted = 1u << 0;       // general purpose bit 0
constexpr std::uint32_t kEntryDataDescriptor = 1u << 1;  // general purpose bit 3: sizes follow the data
constexpr std::uint32_t kEntryTextFile = 1u << 2;        // internal attributes bit 0

// One selected central directory entry.
struct EntryRecord {
  std::u16string name;  // decoded central name, backslashes as separators
  std::int64_t localHeaderOffset = 0;
  std::int64_t packedSize = 0;
  std::int64_t size = 0;
  std::uint32_t crc = 0;
  std::uint32_t hostSystem = 0;  // high byte of version made by, clipped to 18
  std::uint32_t diskNumber = 0;
  std::uint32_t attributes = 0;  // external attributes, normalised by the directory test
  AesEntryInfo aes;
  std::uint64_t modifiedTime = 0;  // engine times: ns since 1601-01-01 UTC, 0 = absent
  std::uint64_t accessTime = 0;
  std::uint64_t creationTime = 0;
  std::uint32_t flags = 0;
  std::uint16_t method = 0;        // after the AES replacement
  std::uint16_t generalFlags = 0;  // general purpose flags of the central header
};

// Values of the end of central directory record, merged with the ZIP64 end record.
struct EndRecordInfo {
  std::uint16_t thisDisk = 0;
  std::uint16_t centralDirDisk = 0;
  std::uint64_t entriesThisDisk = 0;
  std::uint64_t totalEntries = 0;
  std::uint64_t centralDirSize = 0;
  std::uint64_t centralDirOffset = 0;
  std::uint16_t commentLength = 0;
};

// The fixed part of a central directory file header (after its signature).
struct CentralHeader {
  std::uint8_t versionMadeBy = 0;   // APPNOTE version the maker followed (20 = 2.0)
  std::uint8_t hostMadeBy = 0;      // host system
  std::uint8_t versionNeeded = 0;
  std::uint8_t hostNeeded = 0;
  std::uint16_t generalFlags = 0;
  std::uint16_t method = 0;
  std::uint32_t dosTime = 0;        // DOS date in the high 16 bits, time in the low
  std::uint32_t crc = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t size = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;
  std::uint16_t commentLength = 0;
  std::uint16_t diskNumberStart = 0;
  std::uint16_t internalAttributes = 0;
  std::uint32_t externalAttributes = 0;
  std::uint32_t localHeaderOffset = 0;
};

// The fixed part of a local file header (after its signature).
struct LocalHeader {
  std::uint8_t versionNeeded = 0;
  std::uint8_t hostNeeded = 0;
  std::uint16_t generalFlags = 0;
  std::uint16_t method = 0;
  std::uint32_t dosTime = 0;
  std::uint32_t crc = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t size = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;
};

}  // namespace qrx
