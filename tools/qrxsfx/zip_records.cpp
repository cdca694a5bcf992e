// Record layouts, written field by field in little-endian order. The offsets
// in comments are those of the APPNOTE tables, signature included.
#include "qrxsfx/zip_records.h"

#include <algorithm>

#include "engine/zip_format.h"
#include "qrxsfx/civil_time.h"

namespace qrxsfx {
namespace {

using namespace qrx::zip;

constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint16_t kVersionDefault = 20;  // 2.0: Deflate, folders
constexpr std::uint16_t kVersionZip64 = 45;    // 4.5: ZIP64 fields
constexpr std::uint16_t kVersionAes = 51;      // 5.1: WinZip AES
constexpr std::uint16_t kVersionLzma = 63;     // 6.3: LZMA
// Version made by: host 0 (MS-DOS attributes in the external attributes), APPNOTE 6.3.
constexpr std::uint16_t kVersionMadeBy = 63;
constexpr std::uint16_t kAesVendorVersion = 2;  // AE-2: no CRC
constexpr std::uint8_t kAesStrength256 = 3;
// Two bytes of version, two of vendor letters, one of strength and two of method make 7; AesBlock
// must write exactly these.
constexpr std::uint16_t kAesExtraSize = 7;

// Each appender returns the object, so a record reads as one chain in file order. The larger
// widths are built from U8, which makes the result independent of the machine's byte order.
class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    out_.push_back(v);
    return *this;
  }
  // Takes 32 bits but writes the low 16: 0x1234 becomes 34 12, and higher bits are lost without
  // notice.
  Bytes& U16(std::uint32_t v) { return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8)); }
  Bytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& U64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32)); }
  Bytes& Text(const std::string& s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    out_.insert(out_.end(), other.out_.begin(), other.out_.end());
    return *this;
  }
  std::size_t Size() const { return out_.size(); }
  // Moves the buffer out, so it is the last call on the object.
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// 0xFFFFFFFF itself is the mark for "see the ZIP64 field", so a value equal to it is treated like
// a larger one.
std::uint32_t Saturated32(std::uint64_t v) { return v >= 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<std::uint32_t>(v); }

bool HasNonAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return true;
  }
  return false;
}

std::uint16_t Flags(const MemberRecord& m) {
  std::uint16_t flags = 0;
  if (m.aes) flags |= kFlagEncrypted;
  if (m.lzmaEndMarker) flags |= kFlagLzmaEndMarker;
  if (HasNonAscii(m.name)) flags |= kFlagUtf8Name;
  return flags;
}

// With AES the header names the encryption as the method, and the real compression method moves
// into AesBlock.
std::uint16_t HeaderMethod(const MemberRecord& m) { return m.aes ? kMethodAes : m.method; }

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::uint64_t kFileTimeTicksPerSecond = 10000000;  // 100 ns

// The modification time for the module, which takes it over the DOS time (no
// time zone, two-second steps, nothing before 1980): a 0x5455 extended
// timestamp, whose 32 unsigned bits hold 1970 to 2106, or for a time outside
// those an 0x000A NTFS block, whose file time goes back to 1601. The NTFS
// block's access and creation times are 0: unknown, left as they come.
Bytes TimestampBlock(const MemberRecord& m) {
  Bytes b;
  if (m.modified >= 0 && m.modified <= 0xFFFFFFFFll) {
    b.U16(kExtraTimestamp).U16(5).U8(1).U32(static_cast<std::uint32_t>(m.modified));
    return b;
  }
  const std::int64_t since1601 = std::max<std::int64_t>(m.modified + kSecondsFrom1601To1970, 0);
  b.U16(kExtraNtfs).U16(32)
      .U32(0)                  // reserved
      .U16(1).U16(24)          // attribute 1: three file times
      .U64(static_cast<std::uint64_t>(since1601) * kFileTimeTicksPerSecond)  // modified
      .U64(0).U64(0);          // accessed, created
  return b;
}

Bytes AesBlock(const MemberRecord& m) {
  Bytes b;
  // Without AES the block is empty, and appending it adds nothing.
  if (m.aes) b.U16(kExtraWinZipAes).U16(kAesExtraSize).U16(kAesVendorVersion).U8('A').U8('E').U8(kAesStrength256).U16(m.method);
  return b;
}

bool CentralNeedsZip64(const MemberRecord& m) {
  // CentralHeader repeats these three tests to choose the values, so the two places have to change
  // together.
  return m.size >= kZip64Threshold || m.packedSize >= kZip64Threshold || m.localOffset >= kZip64Threshold;
}

std::uint16_t VersionNeeded(const MemberRecord& m, bool zip64) {
  if (m.method == kMethodLzma) return kVersionLzma;
  if (m.aes) return kVersionAes;
  return zip64 ? kVersionZip64 : kVersionDefault;
}

}  // namespace

std::vector<std::uint8_t> LocalHeader(const MemberRecord& m) {
  Bytes extra;
  // A local ZIP64 block holds both sizes, original before packed, even if one is small: two values
  // of eight bytes give the 16.
  if (m.zip64Local) extra.U16(kExtraZip64).U16(16).U64(m.size).U64(m.packedSize);
  extra.Append(TimestampBlock(m)).Append(AesBlock(m));
  const std::uint32_t dos = DosDateTime(m.modified);
  Bytes b;
  // With zip64Local both classic size fields hold 0xFFFFFFFF and send the reader to the extra
  // block. Without it the sizes are cut to 32 bits, so the caller must set zip64Local for a member
  // that may outgrow them.
  b.U32(kLocalHeaderSignature)
      .U16(VersionNeeded(m, m.zip64Local))                       // 4: version needed, host 0
      .U16(Flags(m))                                             // 6
      .U16(HeaderMethod(m))                                      // 8
      .U16(dos & 0xFFFF).U16(dos >> 16)                          // 10, 12: time, date
      .U32(m.crc)                                                // 14
      .U32(m.zip64Local ? 0xFFFFFFFF : static_cast<std::uint32_t>(m.packedSize))  // 18
      .U32(m.zip64Local ? 0xFFFFFFFF : static_cast<std::uint32_t>(m.size))        // 22
      .U16(static_cast<std::uint32_t>(m.name.size()))            // 26
      .U16(static_cast<std::uint32_t>(extra.Size()))             // 28
      .Text(m.name)
      .Append(extra);
  return b.Take();
}

std::vector<std::uint8_t> CentralHeader(const MemberRecord& m) {
  // Decided from the final values and not from zip64Local, since a member may have a large offset
  // with small sizes, or a ZIP64 local header that turned out not to be needed.
  const bool zip64 = CentralNeedsZip64(m);
  Bytes extra;
  if (zip64) {
    // Only the values whose classic field is saturated, in this order.
    Bytes values;
    // The block has no labels, so a reader tells the values apart by which classic fields are
    // saturated. A large offset alone gives 8 bytes of data, all three values give 24.
    if (m.size >= kZip64Threshold) values.U64(m.size);
    if (m.packedSize >= kZip64Threshold) values.U64(m.packedSize);
    if (m.localOffset >= kZip64Threshold) values.U64(m.localOffset);
    // The length stands before the values, which is why they are gathered in a buffer of their
    // own.
    extra.U16(kExtraZip64).U16(static_cast<std::uint32_t>(values.Size())).Append(values);
  }
  extra.Append(TimestampBlock(m)).Append(AesBlock(m));
  const std::uint32_t dos = DosDateTime(m.modified);
  Bytes b;
  // The version needed also counts zip64Local, so the directory does not ask for less than the
  // member's local header does.
  b.U32(kCentralHeaderSignature)
      .U16(kVersionMadeBy)                                       // 4, 5: version made by, host 0
      .U16(VersionNeeded(m, zip64 || m.zip64Local))              // 6, 7
      .U16(Flags(m))                                             // 8
      .U16(HeaderMethod(m))                                      // 10
      .U16(dos & 0xFFFF).U16(dos >> 16)                          // 12, 14
      .U32(m.crc)                                                // 16
      .U32(Saturated32(m.packedSize))                            // 20
      .U32(Saturated32(m.size))                                  // 24
      .U16(static_cast<std::uint32_t>(m.name.size()))            // 28
      .U16(static_cast<std::uint32_t>(extra.Size()))             // 30
      .U16(0)                                                    // 32: comment length
      .U16(0)                                                    // 34: disk number start
      .U16(0)                                                    // 36: internal attributes
      .U32(m.attributes)                                         // 38: external attributes
      .U32(Saturated32(m.localOffset))                           // 42
      .Text(m.name)
      .Append(extra);
  return b.Take();
}

// The order is fixed: ZIP64 record, its locator, then the classic end record with the comment as
// the last bytes. The comment's length field has 16 bits, so comment must not exceed 65535 bytes.
std::vector<std::uint8_t> EndRecords(std::uint64_t entries, std::uint64_t directoryOffset,
                                     std::uint64_t directorySize, const std::string& comment) {
  Bytes b;
  // 0xFFFF and 0xFFFFFFFF mean "in the ZIP64 record", so they need it too.
  const bool zip64 = entries >= 0xFFFF || directoryOffset >= 0xFFFFFFFF || directorySize >= 0xFFFFFFFF;
  if (zip64) {
    // The ZIP64 record follows the directory at once: a directory at 1000 with 200 bytes puts it
    // at 1200. The caller must therefore write these bytes directly behind the directory.
    const std::uint64_t recordOffset = directoryOffset + directorySize;
    b.U32(kZip64EndRecordSignature)
        .U64(kZip64EndRecordLength - 12)  // 4: size of the rest of the record
        .U16(kVersionMadeBy)              // 12
        .U16(kVersionZip64)               // 14
        .U32(0).U32(0)                    // 16, 20: this disk, directory's disk
        .U64(entries).U64(entries)        // 24, 32
        .U64(directorySize)               // 40
        .U64(directoryOffset);            // 48
    // Readers find the classic end record first and look for the locator right in front of it, so
    // nothing may come between the two.
    b.U32(kZip64LocatorSignature)
        .U32(0)                           // disk with the ZIP64 end record
        .U64(recordOffset)
        .U32(1);                          // total number of disks
  }
  const std::uint32_t count = entries >= 0xFFFF ? 0xFFFF : static_cast<std::uint32_t>(entries);
  // Written in both cases; in a ZIP64 archive the saturated fields point to the larger record
  // above.
  b.U32(kEndRecordSignature)
      .U16(0).U16(0)                      // 4, 6: this disk, directory's disk
      .U16(count).U16(count)              // 8, 10
      .U32(Saturated32(directorySize))    // 12
      .U32(Saturated32(directoryOffset))  // 16
      .U16(static_cast<std::uint32_t>(comment.size()))  // 20
      .Text(comment);
  return b.Take();
}

std::uint32_t DosDateTime(std::int64_t unixSeconds) {
  constexpr std::int64_t k1980 = 315532800;    // 1980-01-01 00:00:00 UTC
  constexpr std::int64_t k2108 = 4354819200;   // 2108-01-01 00:00:00 UTC
  if (unixSeconds < k1980) unixSeconds = k1980;
  if (unixSeconds >= k2108) unixSeconds = k2108 - 2;
  const CivilTime utc = UtcCivilTime(unixSeconds);
  const std::uint32_t date = static_cast<std::uint32_t>(((utc.year - 1980) << 9) | (utc.month << 5) | utc.day);
  const std::uint32_t time = (utc.hour << 11) | (utc.minute << 5) | (utc.second / 2);
  return (date << 16) | time;
}

}  // namespace qrxsfx
