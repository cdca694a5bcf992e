// Archive location (end record search, ZIP64 end record, offset adjustment,
// certificate-table placement) and the central and local header readers.
#include "engine/central_directory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/archive_input.h"
#include "engine/extra_fields.h"
#include "engine/header_extras.h"
#include "engine/extract_options.h"
#include "engine/engine_result.h"
#include "engine/output_files.h"
#include "engine/pe_format.h"
#include "engine/zip_format.h"
#include "foundation/crc32.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/look_up_entry.h"
#include "foundation/path_safe.h"
#include "foundation/text_convert.h"

namespace qrx {

using namespace zip;

namespace {

constexpr std::int64_t kBlock = static_cast<std::int64_t>(kInputBlockSize);
constexpr std::int64_t kEndSearchWindow = 86000;

// Reads exactly count bytes at offset into the input block (not through the
// volume logic: the search runs on the module file only).
bool LoadAt(ExtractionContext& ctx, std::int64_t offset, std::int64_t count) {
  ctx.archiveFile->Seek(offset, 0);
  std::int64_t total = 0;
  while (total < count) {
    const std::int32_t n = ctx.archiveFile->Read(ctx.inputBlock.get() + total,
                                                 static_cast<std::uint32_t>(count - total));
    if (n <= 0) break;
    total += n;
  }
  ctx.blockPosition = offset;
  ctx.blockBytes = total;
  ctx.blockVolumeChanges = ctx.volumeChanges;
  return total == count;
}

bool IsSignatureAt(const std::uint8_t* p, std::uint32_t signature) { return Get32(p) == signature; }

// Points the input at offset `at` of the loaded block.
void PointAt(ExtractionContext& ctx, std::int64_t at) {
  ctx.inputPointer = ctx.inputBlock.get() + at;
  ctx.inputCount = ctx.blockBytes - at;
}

// Backward search for `signature` in 8192-byte blocks from the end of the
// file. The tail beyond the last full block is searched on its own when it
// has at least `minTail` bytes, from tail - `lastStart` down. A full block is
// scanned from its last byte; the hold area behind it holds the first 3 bytes
// of the block after it, so a signature that crosses into that block is found
// as long as all four bytes come from the file. Returns the file offset, or -1.
std::int64_t SearchBackward(ExtractionContext& ctx, std::uint32_t signature, std::int64_t window,
                            std::int64_t minTail, std::int64_t lastStart, bool whileAtLeastBlock,
                            bool& readFailed) {
  const std::int64_t length = ctx.archiveLength;
  std::uint8_t* block = ctx.inputBlock.get();
  std::int64_t holdValid = 0;  // bytes of the hold area that come from the file
  std::memset(block + kInputBlockSize, 0, kInputHoldSize);
  const std::int64_t tail = length % kBlock;
  if (tail >= minTail && tail > 0) {
    if (!LoadAt(ctx, length - tail, tail)) { readFailed = true; return -1; }
    for (std::int64_t i = tail - lastStart; i >= 0; --i) {
      if (IsSignatureAt(block + i, signature)) { PointAt(ctx, i); return ctx.blockPosition + i; }
    }
    std::memcpy(block + kInputBlockSize, block, 3);
    holdValid = std::min<std::int64_t>(3, tail);
  }
  ctx.blockPosition = length - tail;
  const std::int64_t rounds = (window - tail + kBlock - 1) / kBlock;
  for (std::int64_t round = 1; round <= rounds; ++round) {
    if (whileAtLeastBlock ? ctx.blockPosition < kBlock : ctx.blockPosition - kBlock < 0) break;
    const std::int64_t position = ctx.blockPosition - kBlock;
    if (!LoadAt(ctx, position, kBlock)) { readFailed = true; return -1; }
    for (std::int64_t i = kBlock - 1; i >= 0; --i) {
      if (i + 4 > kBlock + holdValid) continue;  // all four bytes must come from the file
      if (IsSignatureAt(block + i, signature)) { PointAt(ctx, i); return position + i; }
    }
    std::memcpy(block + kInputBlockSize, block, 3);
    holdValid = 3;
  }
  // Nothing found: no block counts as loaded.
  ctx.blockPosition = -1;
  ctx.blockBytes = 0;
  ctx.inputPointer = block;
  ctx.inputCount = 0;
  return -1;
}

// Reads `count` bytes of a record from the input; the rest is zero when the
// file ends early. False when nothing could be read.
bool ReadRecord(ExtractionContext& ctx, std::uint8_t* out, std::int64_t count) {
  std::memset(out, 0, static_cast<std::size_t>(count));
  return ReadArchiveBytes(ctx, out, count) > 0;
}

// Finds a ZIP64 end record and merges it into the end record when the two
// agree. ResultOk also when there is none or it disagrees; ResultEndOfArchive
// when it cannot be read.
EngineResult FindZip64EndRecord(ExtractionContext& ctx, std::int64_t window) {
  bool readFailed = false;
  const std::int64_t found = SearchBackward(ctx, kZip64EndRecordSignature, window,
                                            kZip64EndRecordLength + 1, 60, true, readFailed);
  if (found < 0) return ResultOk;
  std::uint8_t record[kZip64EndRecordRead];
  if (!ReadRecord(ctx, record, kZip64EndRecordRead)) return ResultEndOfArchive;
  if (!MergeZip64EndRecord(record, ctx.endRecord)) return ResultOk;
  ctx.realEndOffset = found;
  ctx.zip64 = true;
  return ResultOk;
}

// Finds the end record in the last `window` bytes and reads it. Returns
// ResultOk, ResultError when none is found, or ResultEndOfArchive when it
// cannot be read.
EngineResult FindEndRecord(ExtractionContext& ctx, std::int64_t window) {
  const std::int64_t length = ctx.archiveLength;
  std::int64_t found = -1;
  if (length <= kBlock) {
    if (!LoadAt(ctx, 0, length)) return ResultError;
    for (std::int64_t i = length - static_cast<std::int64_t>(kEndRecordSize); i >= 0; --i) {
      if (IsSignatureAt(ctx.inputBlock.get() + i, kEndRecordSignature)) {
        PointAt(ctx, i);
        found = i;
        break;
      }
    }
  } else {
    bool readFailed = false;
    found = SearchBackward(ctx, kEndRecordSignature, window, 19, kEndRecordSize, false, readFailed);
  }
  if (found < 0) return ResultError;
  ctx.realEndOffset = found;
  std::uint8_t record[kEndRecordSize];
  if (!ReadRecord(ctx, record, kEndRecordSize)) return ResultEndOfArchive;
  ctx.endRecord = ParseEndRecord(record);
  const EngineResult zip64Result = FindZip64EndRecord(ctx, window + 76);
  if (zip64Result != ResultOk) return zip64Result;
  ctx.expectedEndOffset =
      static_cast<std::int64_t>(ctx.endRecord.centralDirOffset + ctx.endRecord.centralDirSize);
  return ResultOk;
}

// Whether the bytes up to the first zero byte are sequences of 1 to 4 bytes
// by their lead bits. Such a name is UTF-8 even when a sequence decodes to a
// value above U+10FFFF: that character is dropped, the rest of the name kept.
bool IsUtf8UpToFourBytes(const std::string& bytes) {
  const std::size_t zero = bytes.find('\0');
  const std::size_t upto = zero == std::string::npos ? bytes.size() : zero;
  if (!IsValidUtf8(bytes.data(), upto)) return false;
  for (std::size_t i = 0; i < upto; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0xF8) return false;
  }
  return true;
}

}  // namespace

std::uint32_t CertificateTableOffset(DiskFile& file) {
  std::uint8_t dos[pe::kDosHeaderSize];
  file.Seek(0, 0);
  if (file.Read(dos, sizeof dos) != static_cast<std::int32_t>(sizeof dos)) return 0;
  if (Get16(dos) != pe::kDosSignature) return 0;
  std::uint8_t headers[pe::kHeadersThroughDirectories64];
  file.Seek(Get32(dos + pe::kDosLfanew), 0);
  if (file.Read(headers, sizeof headers) != static_cast<std::int32_t>(sizeof headers)) return 0;
  if (Get32(headers) != pe::kPeSignature) return 0;
  const std::uint16_t magic = Get16(headers + pe::kOptionalHeader + pe::kOptionalMagic);
  if (magic == pe::kMagicPe32 && Get32(headers + pe::kRvaAndSizesCountAt32) > pe::kCertificateDirectory) {
    return Get32(headers + pe::kCertificateEntryAt32);
  }
  if (magic == pe::kMagicPe32Plus && Get32(headers + pe::kRvaAndSizesCountAt64) > pe::kCertificateDirectory) {
    return Get32(headers + pe::kCertificateEntryAt64);
  }
  return 0;
}

namespace {

// What LocateArchive found besides its result.
struct LocateFindings {
  bool endRecordFound = false;
  bool placedInSignature = false;  // the directory lies in the certificate table: corrupt
};

// LocateArchive without its report.
EngineResult FindCentralDirectory(ExtractionContext& ctx, LocateFindings& findings) {
  DirEntryInfo info;
  if (!LookUpEntry(ctx.options->archiveName, info)) return ResultNoArchive;
  if (info.is_directory) return ResultArchiveIsFolder;
  if (!OpenArchiveFile(ctx)) return ResultNoArchive;

  // Only the part of the file that a signature covers can name the archive
  // and its volumes: the end record, the directory and the members are all
  // looked for before the certificate table, which the signature leaves out.
  const std::uint32_t certificates = CertificateTableOffset(*ctx.archiveFile);
  if (certificates != 0) EndArchiveFileAt(ctx, certificates);
  ctx.archiveLength = ctx.archiveFile->Length();
  ctx.progressTotal = ctx.archiveLength;
  ctx.blockPosition = 0;
  ctx.inputPointer = ctx.inputBlock.get();
  ctx.inputCount = 0;

  EngineResult result = FindEndRecord(ctx, std::min(ctx.archiveLength, kEndSearchWindow));
  if (result != ResultOk) return ResultError;
  findings.endRecordFound = true;
  ctx.multiVolume = ctx.endRecord.thisDisk != 0;
  ctx.currentVolume.reset();

  EndRecordInfo& end = ctx.endRecord;
  if (__builtin_sub_overflow(ctx.realEndOffset, ctx.expectedEndOffset, &ctx.extraBytes)) {
    ctx.extraBytes = 0;
    result = ResultError;
  }
  if (ctx.extraBytes < 0) {
    result = ResultError;
  } else if (ctx.extraBytes > 0 && end.centralDirOffset == 0 && end.centralDirSize != 0) {
    end.centralDirOffset = static_cast<std::uint64_t>(ctx.extraBytes);
    ctx.extraBytes = 0;
    result = ResultError;
  }
  if (ctx.expectedEndOffset == 0 && end.centralDirSize == 0) return result;  // empty archive

  const auto dirOffset = static_cast<std::int64_t>(end.centralDirOffset);
  const std::int64_t firstExtraBytes = ctx.extraBytes;
  EngineResult seek = SeekArchive(ctx, dirOffset);
  if (seek == ResultBadArchive) return ResultBadArchive;
  if (seek == ResultOk && ReadSignature(ctx) == kCentralHeaderSignature) return result;
  ctx.extraBytes = 0;  // the offsets may count from the file's start after all
  seek = SeekArchive(ctx, dirOffset);
  if (seek == ResultOk && ReadSignature(ctx) == kCentralHeaderSignature) return result;
  // The file ends at the certificate table, so a directory placed in it (at
  // either place tried) is never found; it is named as corrupt.
  std::int64_t dirInFile;
  if (certificates != 0 && (__builtin_add_overflow(dirOffset, firstExtraBytes, &dirInFile) ||
                            certificates <= std::max(dirInFile, dirOffset))) {
    findings.placedInSignature = true;
    return ResultBadArchive;
  }
  return seek != ResultOk ? seek : ResultBadArchive;
}

}  // namespace

EngineResult LocateArchive(ExtractionContext& ctx) {
  LocateFindings findings;
  const EngineResult result = FindCentralDirectory(ctx, findings);
  if (findings.placedInSignature) Errors().ReportCorruptArchive();
  return result;
}

std::optional<std::int64_t> FindArchiveStart(const std::u16string& fileName) {
  DiskFile probe;
  if (!probe.Open(fileName, 0)) return std::nullopt;  // LocateArchive would report it
  probe.Close();
  ExtractOptions options;
  options.archiveName = fileName;
  auto ctx = std::make_unique<ExtractionContext>();
  ctx->options = &options;
  ctx->inputBlock.reset(new std::uint8_t[kInputBlockSize + kInputHoldSize]);
  ctx->inputPointer = ctx->inputBlock.get();
  ctx->blockPosition = -1;
  LocateFindings findings;
  const EngineResult located = FindCentralDirectory(*ctx, findings);
  if (!findings.endRecordFound) return std::nullopt;
  const EndRecordInfo& end = ctx->endRecord;
  std::int64_t start = ctx->realEndOffset;
  std::int64_t dirInFile;
  if (!__builtin_add_overflow(static_cast<std::int64_t>(end.centralDirOffset), ctx->extraBytes, &dirInFile)) {
    start = std::min(start, dirInFile);
  }
  if (located == ResultOk && end.centralDirSize != 0) {
    // The input is behind the first central header's signature. In a split
    // archive only the members of the last volume (this file) count.
    for (std::uint64_t read = 0;; ++read) {
      if (read > 0 && ReadSignature(*ctx) != kCentralHeaderSignature) break;
      if (ReadCentralHeader(*ctx) != ResultOk) break;
      const CentralHeader& h = ctx->centralHeader;
      std::uint16_t flags = h.generalFlags;
      if (ReadHeaderField(*ctx, h.nameLength, HeaderField::kSkip, flags, true) != ResultOk ||
          ReadHeaderField(*ctx, h.extraLength, HeaderField::kExtra, flags, true) > ResultWarning) {
        break;
      }
      const Zip64Values values = HeaderZip64Values(*ctx, h);
      ReadHeaderField(*ctx, h.commentLength, HeaderField::kSkip, flags, true);
      std::int64_t local;
      if (ctx->multiVolume && values.disk != end.thisDisk) continue;
      if (values.offset > static_cast<std::uint64_t>(INT64_MAX) ||
          __builtin_add_overflow(static_cast<std::int64_t>(values.offset), ctx->extraBytes, &local)) {
        continue;
      }
      start = std::min(start, local);
    }
  }
  if (ctx->archiveFile) ctx->archiveFile->Close();
  return std::max<std::int64_t>(start, 0);
}

std::optional<std::int64_t> ModuleDataEnd(const std::u16string& fileName) {
  return ModuleDataEnd(fileName, FindArchiveStart(fileName));
}

std::optional<std::int64_t> ModuleDataEnd(const std::u16string& fileName, std::optional<std::int64_t> archiveStart) {
  if (archiveStart) return archiveStart;
  DiskFile file;
  if (!file.Open(fileName, 0)) return std::nullopt;
  const std::uint32_t certificates = CertificateTableOffset(file);
  if (certificates == 0) return std::nullopt;
  return static_cast<std::int64_t>(certificates);
}

// ---------------------------------------------------------------------------
// Header fields

std::optional<std::uint32_t> ReadSignature(ExtractionContext& ctx) {
  std::uint8_t bytes[4];
  if (ReadArchiveBytes(ctx, bytes, 4) != 4) return std::nullopt;
  return Get32(bytes);
}

std::u16string DecodeEntryName(const std::string& bytes, std::uint16_t& flags,
                               std::uint8_t versionMadeBy, std::uint8_t hostMadeBy, bool isCentral) {
  std::u16string name;
  if (!(flags & kFlagUtf8Name) && isCentral && hostMadeBy == 3 && !IsAsciiOnly(bytes)) {
    // Unix-made names are often UTF-8 without saying so.
    const std::size_t zero = bytes.find('\0');
    const std::size_t upto = zero == std::string::npos ? bytes.size() : zero;
    if (IsValidUtf8(bytes.data(), upto)) flags |= kFlagUtf8Name;
  }
  if (flags & kFlagUtf8Name) {
    if (!Utf8ToWide(bytes, name) && !IsUtf8UpToFourBytes(bytes)) {
      AnsiToWide(bytes, name);
      ReplaceInvalidNameChars(name, true);
    }
    PrecomposeName(name);
    return name;
  }
  const bool ansi = versionMadeBy >= 21 && versionMadeBy <= 27 &&
                    (hostMadeBy == 3 || hostMadeBy == 10 || hostMadeBy == 11);
  ArchiveNameToWide(bytes, name, ansi ? kNameEncodingAnsi : kNameEncodingOem);
  return name;
}

EngineResult ReadHeaderField(ExtractionContext& ctx, std::uint32_t length, HeaderField kind,
                             std::uint16_t& flags, bool isCentral) {
  switch (kind) {
    case HeaderField::kName: {
      std::string bytes(length, '\0');
      if (length > 0) {
        const std::int64_t n = ReadArchiveBytes(ctx, bytes.data(), length);
        if (n == 0) return ResultEndOfArchive;
        bytes.resize(static_cast<std::size_t>(n));
      }
      ctx.nameBytesCrc = ~Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
      const CentralHeader& h = ctx.centralHeader;
      ctx.currentName = DecodeEntryName(bytes, flags, isCentral ? h.versionMadeBy : 0,
                                        isCentral ? h.hostMadeBy : 0, isCentral);
      std::replace(ctx.currentName.begin(), ctx.currentName.end(), u'/', u'\\');
      return ResultOk;
    }
    case HeaderField::kExtra: {
      ctx.extraField.reset();
      ctx.extraFieldLength = 0;
      if (length == 0) return ResultOk;
      std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[length]);
      if (!buffer) {
        std::uint16_t unused = 0;
        return ReadHeaderField(ctx, length, HeaderField::kSkip, unused, isCentral);
      }
      const std::int64_t n = ReadArchiveBytes(ctx, buffer.get(), length);
      if (n == 0) return ResultEndOfArchive;
      ctx.extraField = std::move(buffer);
      ctx.extraFieldLength = static_cast<std::uint16_t>(n);
      return n < static_cast<std::int64_t>(length) ? ResultError : ResultOk;
    }
    case HeaderField::kSkip: {
      std::uint8_t scratch[1024];
      std::int64_t left = length;
      while (left > 0) {
        const std::int64_t n = ReadArchiveBytes(ctx, scratch, std::min<std::int64_t>(left, sizeof scratch));
        if (n <= 0) break;
        left -= n;
      }
      return ResultOk;
    }
  }
  return ResultOk;
}

EngineResult ReadCentralHeader(ExtractionContext& ctx) {
  std::uint8_t fixed[kCentralHeaderFixed];
  if (ReadArchiveBytes(ctx, fixed, kCentralHeaderFixed) != static_cast<std::int64_t>(kCentralHeaderFixed))
    return ResultEndOfArchive;
  ctx.centralHeader = ParseCentralHeader(fixed);
  return ResultOk;
}

EngineResult ReadLocalHeader(ExtractionContext& ctx) {
  std::uint8_t fixed[kLocalHeaderFixed];
  if (ReadArchiveBytes(ctx, fixed, kLocalHeaderFixed) != static_cast<std::int64_t>(kLocalHeaderFixed))
    return ResultEndOfArchive;
  ctx.localHeader = ParseLocalHeader(fixed);
  return ResultOk;
}

EngineResult ReadCentralFields(ExtractionContext& ctx, EntryRecord& entry) {
  EngineResult result = ResultOk;
  const CentralHeader& h = ctx.centralHeader;
  entry = EntryRecord{};
  if (h.packedSize == 0xFFFFFFFF || h.size == 0xFFFFFFFF) ctx.zip64 = true;
  entry.hostSystem = std::min<std::uint32_t>(h.hostMadeBy, 18);
  entry.diskNumber = h.diskNumberStart;
  std::uint16_t flags = h.generalFlags;

  auto field = [&](std::uint32_t length, HeaderField kind) {
    const EngineResult r = ReadHeaderField(ctx, length, kind, flags, true);
    result = std::max(result, r);
    return r <= ResultWarning;
  };
  if (!field(h.nameLength, HeaderField::kName)) return result;
  entry.name = ctx.currentName;
  if (!field(h.extraLength, HeaderField::kExtra)) return result;
  const std::uint8_t* extra = ctx.extraField.get();
  const std::size_t extraLength = ctx.extraFieldLength;

  const Zip64Values z64 = HeaderZip64Values(ctx, h);
  entry.size = static_cast<std::int64_t>(z64.size);
  entry.packedSize = static_cast<std::int64_t>(z64.packedSize);
  entry.localHeaderOffset = static_cast<std::int64_t>(z64.offset);
  entry.diskNumber = z64.disk;

  entry.method = h.method;
  if (h.method == kMethodAes && ReadAesExtra(extra, extraLength, entry.aes)) {
    entry.method = entry.aes.actualMethod;
  }
  if (!field(h.commentLength, HeaderField::kSkip)) return result;

  if (std::optional<std::u16string> name = UnicodePathName(ctx)) ctx.currentName = entry.name = *name;
  entry.modifiedTime = DosTimeToTime(h.dosTime);
  ReadTimeExtras(extra, extraLength, entry.modifiedTime, entry.accessTime, entry.creationTime);

  entry.crc = h.crc;
  entry.attributes = h.externalAttributes;
  entry.generalFlags = flags;
  if (flags & kFlagEncrypted) entry.flags |= kEntryEncrypted;
  if (flags & kFlagDataDescriptor) entry.flags |= kEntryDataDescriptor;
  if (h.internalAttributes & 1) entry.flags |= kEntryTextFile;
  return result;
}

}  // namespace qrx
