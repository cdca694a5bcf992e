// ZIP record layouts (PKWARE APPNOTE): signatures, fixed sizes, byte offsets
// of the fields the engine reads, and little-endian readers. Offsets count
// from the start of the record, its 4-byte signature included.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx::zip {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;    // 50 4B 03 04
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;  // 50 4B 01 02
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;      // 50 4B 05 06
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50; // 50 4B 06 06

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64EndRecordRead = 60;  // the 56-byte record and the next 4 bytes
constexpr std::size_t kZip64EndRecordLength = 56;
constexpr std::size_t kCentralHeaderFixed = 42;  // read after the signature
constexpr std::size_t kLocalHeaderFixed = 26;    // read after the signature
constexpr std::size_t kLocalHeaderSize = 30;     // signature plus fixed part

// End of central directory record.
constexpr std::size_t kEndThisDisk = 4;
constexpr std::size_t kEndCentralDirDisk = 6;
constexpr std::size_t kEndEntriesThisDisk = 8;
constexpr std::size_t kEndTotalEntries = 10;
constexpr std::size_t kEndCentralDirSize = 12;
constexpr std::size_t kEndCentralDirOffset = 16;
constexpr std::size_t kEndCommentLength = 20;

// ZIP64 end of central directory record.
constexpr std::size_t kZip64ThisDisk = 16;
constexpr std::size_t kZip64CentralDirDisk = 20;
constexpr std::size_t kZip64EntriesThisDisk = 24;
constexpr std::size_t kZip64TotalEntries = 32;
constexpr std::size_t kZip64CentralDirSize = 40;
constexpr std::size_t kZip64CentralDirOffset = 48;

// Central directory file header.
constexpr std::size_t kCenVersionMadeBy = 4;
constexpr std::size_t kCenHostMadeBy = 5;
constexpr std::size_t kCenVersionNeeded = 6;
constexpr std::size_t kCenHostNeeded = 7;
constexpr std::size_t kCenFlags = 8;
constexpr std::size_t kCenMethod = 10;
constexpr std::size_t kCenTime = 12;
constexpr std::size_t kCenDate = 14;
constexpr std::size_t kCenCrc = 16;
constexpr std::size_t kCenPackedSize = 20;
constexpr std::size_t kCenSize = 24;
constexpr std::size_t kCenNameLength = 28;
constexpr std::size_t kCenExtraLength = 30;
constexpr std::size_t kCenCommentLength = 32;
constexpr std::size_t kCenDiskStart = 34;
constexpr std::size_t kCenInternalAttributes = 36;
constexpr std::size_t kCenExternalAttributes = 38;
constexpr std::size_t kCenLocalHeaderOffset = 42;

// Local file header.
constexpr std::size_t kLocVersionNeeded = 4;
constexpr std::size_t kLocHostNeeded = 5;
constexpr std::size_t kLocFlags = 6;
constexpr std::size_t kLocMethod = 8;
constexpr std::size_t kLocTime = 10;
constexpr std::size_t kLocDate = 12;
constexpr std::size_t kLocCrc = 14;
constexpr std::size_t kLocPackedSize = 18;
constexpr std::size_t kLocSize = 22;
constexpr std::size_t kLocNameLength = 26;
constexpr std::size_t kLocExtraLength = 28;

// General purpose flags.
constexpr std::uint16_t kFlagEncrypted = 1u << 0;
constexpr std::uint16_t kFlagLzmaEndMarker = 1u << 1;  // method 14: the stream ends with its marker
constexpr std::uint16_t kFlagDataDescriptor = 1u << 3;
constexpr std::uint16_t kFlagUtf8Name = 1u << 11;

// Extra field tags.
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraNtfs = 0x000A;
constexpr std::uint16_t kExtraStrongEncryption = 0x0017;
constexpr std::uint16_t kExtraTimestamp = 0x5455;
constexpr std::uint16_t kExtraUnicodePath = 0x7075;
constexpr std::uint16_t kExtraWinZipAes = 0x9901;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kMethodDeflate64 = 9;
constexpr std::uint16_t kMethodLzma = 14;
constexpr std::uint16_t kMethodAes = 99;

// The compression methods the engine decodes (after the AES replacement); the
// extraction loop reports any other as unknown before it opens a file. Each
// has its decoder in ExtractMember's switch (extract_member.cpp), whose default
// catches a local header that names another method than its central one.
constexpr bool IsSupportedMethod(std::uint16_t method) {
  return method == kMethodStored || method == kMethodDeflate || method == kMethodDeflate64 ||
         method == kMethodLzma;
}

inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t Get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}

}  // namespace qrx::zip
