// Fixed header parts and extra-field blocks of the ZIP APPNOTE.
#include "engine/extra_fields.h"

#include "engine/zip_format.h"

namespace qrx {

using namespace zip;

// Decodes ZIP header bytes that the caller has already read into plain structs, and picks single
// facts out of extra fields. The header parsers do no length check, so the caller must supply the
// full fixed part. The extra-field readers all go through WalkExtra, which does the bounds checks
// and hands each block to a lambda; the lambda overwrites what an earlier block gave, which is how
// the last block wins. Nothing is kept between calls, and times from either kind of time block end
// up in the engine's one unit through the two converters at the end.
CentralHeader ParseCentralHeader(const std::uint8_t* fixed) {
  const std::uint8_t* r = fixed - 4;  // offsets below count from the signature
  CentralHeader h;
  // The format stores version and host as the two bytes of one 16-bit word, so each is read as a
  // single byte.
  h.versionMadeBy = r[kCenVersionMadeBy];
  h.hostMadeBy = r[kCenHostMadeBy];
  h.versionNeeded = r[kCenVersionNeeded];
  h.hostNeeded = r[kCenHostNeeded];
  h.generalFlags = Get16(r + kCenFlags);
  h.method = Get16(r + kCenMethod);
  // Date goes in the high half and time in the low half: date 0x5A21 and time 0x6000 give
  // 0x5A216000.
  h.dosTime = (static_cast<std::uint32_t>(Get16(r + kCenDate)) << 16) | Get16(r + kCenTime);
  h.crc = Get32(r + kCenCrc);
  h.packedSize = Get32(r + kCenPackedSize);
  h.size = Get32(r + kCenSize);
  h.nameLength = Get16(r + kCenNameLength);
  h.extraLength = Get16(r + kCenExtraLength);
  h.commentLength = Get16(r + kCenCommentLength);
  h.diskNumberStart = Get16(r + kCenDiskStart);
  h.internalAttributes = Get16(r + kCenInternalAttributes);
  h.externalAttributes = Get32(r + kCenExternalAttributes);
  h.localHeaderOffset = Get32(r + kCenLocalHeaderOffset);
  return h;
}

// The CRC and sizes are returned as stored. With general flag bit 3 set, the format lets them be
// zero here and puts the real ones behind the data.
LocalHeader ParseLocalHeader(const std::uint8_t* fixed) {
  const std::uint8_t* r = fixed - 4;
  LocalHeader h;
  h.versionNeeded = r[kLocVersionNeeded];
  h.hostNeeded = r[kLocHostNeeded];
  h.generalFlags = Get16(r + kLocFlags);
  h.method = Get16(r + kLocMethod);
  h.dosTime = (static_cast<std::uint32_t>(Get16(r + kLocDate)) << 16) | Get16(r + kLocTime);
  h.crc = Get32(r + kLocCrc);
  h.packedSize = Get32(r + kLocPackedSize);
  h.size = Get32(r + kLocSize);
  h.nameLength = Get16(r + kLocNameLength);
  h.extraLength = Get16(r + kLocExtraLength);
  return h;
}

// Fields filled with 0xFFFF or 0xFFFFFFFF are passed on as they are, because MergeZip64EndRecord
// recognises by them what to replace.
EndRecordInfo ParseEndRecord(const std::uint8_t* record) {
  EndRecordInfo e;
  e.thisDisk = Get16(record + kEndThisDisk);
  e.centralDirDisk = Get16(record + kEndCentralDirDisk);
  e.entriesThisDisk = Get16(record + kEndEntriesThisDisk);
  e.totalEntries = Get16(record + kEndTotalEntries);
  e.centralDirSize = Get32(record + kEndCentralDirSize);
  e.centralDirOffset = Get32(record + kEndCentralDirOffset);
  e.commentLength = Get16(record + kEndCommentLength);
  return e;
}

// All six comparisons come before the first assignment, which is what leaves `end` untouched on a
// mismatch. With totalEntries 0xFFFF and centralDirOffset 0x1000, the count is taken from ZIP64
// while the ZIP64 offset must itself be 0x1000.
bool MergeZip64EndRecord(const std::uint8_t* record, EndRecordInfo& end) {
  // Disk numbers are 32 bits wide in this record but 16 in the end record; only the low 16 bits
  // are compared and stored.
  const auto thisDisk = static_cast<std::uint16_t>(Get32(record + kZip64ThisDisk));
  const auto dirDisk = static_cast<std::uint16_t>(Get32(record + kZip64CentralDirDisk));
  const std::uint64_t entriesThisDisk = Get64(record + kZip64EntriesThisDisk);
  const std::uint64_t totalEntries = Get64(record + kZip64TotalEntries);
  const std::uint64_t dirSize = Get64(record + kZip64CentralDirSize);
  const std::uint64_t dirOffset = Get64(record + kZip64CentralDirOffset);
  // A field that does not hold its take-from-ZIP64 value must agree.
  if (end.thisDisk != 0xFFFF && end.thisDisk != thisDisk) return false;
  if (end.centralDirDisk != 0xFFFF && end.centralDirDisk != dirDisk) return false;
  if (end.entriesThisDisk != 0xFFFF && end.entriesThisDisk != entriesThisDisk) return false;
  if (end.totalEntries != 0xFFFF && end.totalEntries != totalEntries) return false;
  if (end.centralDirSize != 0xFFFFFFFF && end.centralDirSize != dirSize) return false;
  if (end.centralDirOffset != 0xFFFFFFFF && end.centralDirOffset != dirOffset) return false;
  if (end.thisDisk == 0xFFFF) end.thisDisk = thisDisk;
  if (end.centralDirDisk == 0xFFFF) end.centralDirDisk = dirDisk;
  if (end.entriesThisDisk == 0xFFFF) end.entriesThisDisk = entriesThisDisk;
  if (end.totalEntries == 0xFFFF) end.totalEntries = totalEntries;
  if (end.centralDirSize == 0xFFFFFFFF) end.centralDirSize = dirSize;
  if (end.centralDirOffset == 0xFFFFFFFF) end.centralDirOffset = dirOffset;
  return true;
}

namespace {

// Calls visit(tag, data, size) for every block of a well-formed prefix.
template <typename Visit>
void WalkExtra(const std::uint8_t* extra, std::size_t length, Visit visit) {
  if (extra == nullptr) return;
  std::size_t pos = 0;
  // pos never passes length, so the unsigned subtraction cannot wrap. A tail of one to three bytes
  // is ignored.
  while (length - pos >= 4) {
    const std::uint16_t tag = Get16(extra + pos);
    const std::size_t size = Get16(extra + pos + 2);
    pos += 4;
    // With length 10 and a first block claiming 8 bytes, only 6 remain after its header, so it is
    // not visited. Blocks visited before it still count.
    if (size > length - pos) return;  // a block that overruns the field ends the walk
    // The data pointer leads into the caller's buffer and size may be 0, so a visitor must check
    // size before it reads.
    visit(tag, extra + pos, size);
    pos += size;
  }
}

}  // namespace

bool HasExtraBlock(const std::uint8_t* extra, std::size_t length, std::uint16_t tag) {
  bool found = false;
  WalkExtra(extra, length, [&](std::uint16_t t, const std::uint8_t*, std::size_t) {
    if (t == tag) found = true;
  });
  return found;
}

bool ApplyZip64Extra(const std::uint8_t* extra, std::size_t length, bool isLocal, Zip64Values& values) {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // Only the position of the block is noted during the walk; decoding waits until the last one is
  // known.
  WalkExtra(extra, length, [&](std::uint16_t tag, const std::uint8_t* d, std::size_t s) {
    if (tag == kExtraZip64) { data = d; size = s; }
  });
  // A block of size 0 still sets data, so null means that no block was seen.
  if (data == nullptr) return false;
  std::size_t pos = 0;
  // Values are packed without gaps, so an unwanted one takes no space. If only size and offset are
  // wanted, size comes from bytes 0 to 7 and offset from bytes 8 to 15.
  auto take64 = [&](bool wanted, std::uint64_t& out) {
    if (!wanted || size - pos < 8) return;
    out = Get64(data + pos);
    pos += 8;
  };
  take64(values.wantSize, values.size);
  take64(values.wantPackedSize, values.packedSize);
  if (!isLocal) {
    take64(values.wantOffset, values.offset);
    if (values.wantDisk && size - pos >= 4) values.disk = Get32(data + pos);
  }
  // True says that a block exists, not that each wanted value was filled; one that did not fit
  // keeps its earlier content.
  return true;
}

bool ReadTimeExtras(const std::uint8_t* extra, std::size_t length, std::uint64_t& modified,
                    std::uint64_t& accessed, std::uint64_t& created) {
  bool found = false;
  WalkExtra(extra, length, [&](std::uint16_t tag, const std::uint8_t* d, std::size_t s) {
    // 32 is the 4 reserved bytes, 4 bytes of attribute tag and size, and three times of 8 bytes.
    if (tag == kExtraNtfs && s >= 32) {
      // 4 reserved bytes, then attribute tag 1 of size 24: three FILETIMEs.
      if (Get16(d + 4) == 1 && Get16(d + 6) == 24) {
        modified = FileTimeToTime(Get64(d + 8));
        accessed = FileTimeToTime(Get64(d + 16));
        created = FileTimeToTime(Get64(d + 24));
        found = true;
      }
    } else if (tag == kExtraTimestamp && s != 0) {
      // Bits 0, 1 and 2 announce the modified, accessed and created times, stored in that order
      // without gaps. A value of 5 with 9 data bytes gives modified from bytes 1 to 4 and created
      // from bytes 5 to 8.
      const std::uint8_t present = d[0];
      std::size_t pos = 1;
      std::uint64_t* targets[3] = {&modified, &accessed, &created};
      for (int bit = 0; bit < 3; ++bit) {
        if (!(present & (1u << bit))) continue;
        // A central header may carry fewer times than its bits announce, so running out of data
        // ends the reading and keeps the times already found.
        if (s - pos < 4) break;
        *targets[bit] = UnixTimeToTime(Get32(d + pos));
        pos += 4;
        found = true;
      }
    }
  });
  return found;
}

bool ReadUnicodePathExtra(const std::uint8_t* extra, std::size_t length, std::uint32_t nameCrc,
                          std::string& utf8Name) {
  bool applies = false;
  WalkExtra(extra, length, [&](std::uint16_t tag, const std::uint8_t* d, std::size_t s) {
    if (tag != kExtraUnicodePath) return;
    // Version 1, then the CRC-32 of the raw header name, then the UTF-8 name.
    if (s > 5 && d[0] == 1 && Get32(d + 1) == nameCrc) {
      // A later block that does not apply leaves this name in place, so the caller must go by the
      // return value and not by whether utf8Name is filled.
      utf8Name.assign(reinterpret_cast<const char*>(d + 5), s - 5);
      applies = true;
    } else {
      applies = false;  // the last block of the kind decides
    }
  });
  return applies;
}

bool ReadAesExtra(const std::uint8_t* extra, std::size_t length, AesEntryInfo& aes) {
  aes = AesEntryInfo{};
  WalkExtra(extra, length, [&](std::uint16_t tag, const std::uint8_t* d, std::size_t s) {
    if (tag != kExtraWinZipAes) return;
    // Clearing again for each block lets a later malformed one cancel an earlier good one, so
    // fields of two blocks are never mixed.
    aes = AesEntryInfo{};
    // vendor version (2), vendor id "AE" (2), strength (1), actual method (2)
    if (s <= 6 || Get16(d + 2) != 0x4541) return;
    const std::uint8_t strength = d[4];
    if (strength < 1 || strength > 3) return;
    aes.present = true;
    // ExtractMember compares the CRC of an encrypted member with this block only when isAe1 is
    // set.
    aes.isAe1 = Get16(d) == 1;
    aes.strength = strength;
    aes.actualMethod = Get16(d + 5);
  });
  return aes.present;
}

// Even the largest 32-bit input stays below 2^64, at about 1.59e19. Zero gives
// 11644473600000000000.
std::uint64_t UnixTimeToTime(std::uint32_t seconds) {
  constexpr std::uint64_t kNs = 1000000000ull;
  constexpr std::uint64_t kEpochSeconds = 11644473600ull;  // 1601-01-01 to 1970-01-01
  return static_cast<std::uint64_t>(seconds) * kNs + kEpochSeconds * kNs;
}

// A FILETIME counts units of 100 ns from the same 1601 start, so scaling is enough and no epoch
// shift is needed.
std::uint64_t FileTimeToTime(std::uint64_t fileTime) { return fileTime * 100; }

}  // namespace qrx
