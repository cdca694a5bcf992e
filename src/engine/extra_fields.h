// Parsers for the fixed parts of the ZIP headers and for the extra-field
// blocks the engine understands. They work on byte buffers only.
//
// An extra field is a sequence of blocks {tag (2), data size (2), data}. A walk
// needs 4 bytes for a block header; a block whose size exceeds what remains
// ends the walk. When a kind occurs more than once, the last block wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/entry_record.h"

namespace qrx {

// `fixed` points at kCentralHeaderFixed / kLocalHeaderFixed bytes read after
// the signature (so its index 0 is record offset 4).
CentralHeader ParseCentralHeader(const std::uint8_t* fixed);
LocalHeader ParseLocalHeader(const std::uint8_t* fixed);
// `record` points at the 22 bytes of the end record, signature included.
EndRecordInfo ParseEndRecord(const std::uint8_t* record);
// Merges a ZIP64 end record (60 bytes from its signature) into `end`. Fields of
// `end` that do not hold their take-from-ZIP64 value must agree with the ZIP64
// record; on any disagreement nothing changes and false is returned.
bool MergeZip64EndRecord(const std::uint8_t* record, EndRecordInfo& end);

// Whether the extra field holds a block with `tag`.
bool HasExtraBlock(const std::uint8_t* extra, std::size_t length, std::uint16_t tag);

// ZIP64 extended information: values present in the order uncompressed size,
// compressed size, then (central only) local header offset and disk start, only
// for the fields marked as taken from ZIP64. Returns whether a block was found.
struct Zip64Values {
  bool wantSize = false, wantPackedSize = false, wantOffset = false, wantDisk = false;
  std::uint64_t size = 0, packedSize = 0, offset = 0;
  std::uint32_t disk = 0;
};
bool ApplyZip64Extra(const std::uint8_t* extra, std::size_t length, bool isLocal, Zip64Values& values);

// NTFS (0x000A) and extended timestamp (0x5455) times, as engine times. Only
// the times found are changed. Returns whether any time was found.
bool ReadTimeExtras(const std::uint8_t* extra, std::size_t length, std::uint64_t& modified,
                    std::uint64_t& accessed, std::uint64_t& created);

// Unicode path (0x7075): applies when its version is 1 and its CRC matches the
// raw name's CRC; then `utf8Name` gets the UTF-8 name bytes.
bool ReadUnicodePathExtra(const std::uint8_t* extra, std::size_t length, std::uint32_t nameCrc,
                          std::string& utf8Name);

// WinZip AES (0x9901) with vendor id "AE" and strength 1..3. Returns `present`.
bool ReadAesExtra(const std::uint8_t* extra, std::size_t length, AesEntryInfo& aes);

// Engine times (ns since 1601-01-01 UTC), computed modulo 2^64.
std::uint64_t UnixTimeToTime(std::uint32_t seconds);
std::uint64_t FileTimeToTime(std::uint64_t fileTime);

}  // namespace qrx
