// An entry's local record: volume, header (with the extraBytes retry rules),
// name and extra field, and the member settings taken from them.
#include "engine/local_record.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/engine_result.h"
#include "engine/extra_fields.h"
#include "engine/header_extras.h"
#include "engine/extract_options.h"
#include "engine/zip_format.h"
#include "foundation/error_tracker.h"

namespace qrx {

using namespace zip;

namespace {

// Opens the volume holding `disk` when it is not the open one. The volumes
// are 0 to the end record's disk, the last one; a disk beyond it names no
// volume of the set: the archive is corrupt (reported and raised, false).
bool SelectVolume(ExtractionContext& ctx, LoopState& st, std::uint32_t disk) {
  if (!ctx.multiVolume || ctx.currentVolume == disk) return true;
  const std::u16string& archive = ctx.options->archiveName;
  if (disk > ctx.endRecord.thisDisk) {
    Errors().ReportCorruptArchive(archive);
    st.Raise(ResultBadArchive);
    return false;
  }
  const std::u16string name = disk == ctx.endRecord.thisDisk ? LastVolumeName(archive) : VolumeName(archive, disk);
  ctx.currentVolume = disk;
  SwitchVolume(ctx, name);
  return true;
}

bool ReadLocalSignature(ExtractionContext& ctx, std::int64_t offset) {
  return SeekArchive(ctx, offset) == ResultOk && ReadSignature(ctx) == kLocalHeaderSignature;
}

// Positions the input behind the local header signature of `entry`, with the
// retry rules for offsets that count from elsewhere. False: corrupt (reported).
bool FindLocalHeader(ExtractionContext& ctx, LoopState& st, const EntryRecord& entry, bool first) {
  ErrorTracker& errors = Errors();
  std::int64_t position;
  if (__builtin_add_overflow(ctx.extraBytes, entry.localHeaderOffset, &position)) position = -1;
  if (position < 0) {
    errors.ReportCorruptArchive(ctx.options->archiveName);
    if (!first || ctx.extraBytes == 0) {
      st.Raise(ResultBadArchive);
      return false;
    }
    st.rememberedExtraBytes = ctx.extraBytes;
    ctx.extraBytes = 0;
    st.Raise(ResultError);
    if (entry.localHeaderOffset < 0) {
      st.Raise(ResultBadArchive);
      return false;
    }
  }
  if (ReadLocalSignature(ctx, entry.localHeaderOffset)) return true;
  bool replaced = false;
  if (first && ctx.extraBytes != 0) {
    st.rememberedExtraBytes = ctx.extraBytes;
    ctx.extraBytes = 0;
    replaced = true;
  } else if (ctx.extraBytes == 0 && st.rememberedExtraBytes != 0) {
    ctx.extraBytes = st.rememberedExtraBytes;
    replaced = true;
  }
  if (replaced && ReadLocalSignature(ctx, entry.localHeaderOffset)) return true;
  errors.ReportCorruptArchive(ctx.options->archiveName);
  st.Raise(ResultBadArchive);
  return false;
}

// The local header's fixed part, name and extra field. False: reported and
// raised, the entry is skipped.
bool ReadLocalFields(ExtractionContext& ctx, LoopState& st) {
  ErrorTracker& errors = Errors();
  const std::u16string& archive = ctx.options->archiveName;
  if (const EngineResult r = ReadLocalHeader(ctx); r != ResultOk) {
    errors.ReportCorruptArchive(archive);
    st.Raise(r);
    return false;
  }
  const LocalHeader& local = ctx.localHeader;
  std::uint16_t localFlags = local.generalFlags;
  for (auto [length, kind] : {std::pair{local.nameLength, HeaderField::kName},
                              std::pair{local.extraLength, HeaderField::kExtra}}) {
    const EngineResult r = ReadHeaderField(ctx, length, kind, localFlags, false);
    st.Raise(r);
    if (r > ResultWarning) {
      errors.ReportMessage(MK_FILE_HEADER_CORRUPT, archive, ctx.currentName);
      return false;
    }
  }
  return true;
}

// Sizes, CRC, times, method and AES information of the member: the local
// header and extra field over the entry's, except where the sizes follow the
// data.
void SetMemberFromLocalRecord(ExtractionContext& ctx, const EntryRecord& entry) {
  const LocalHeader& local = ctx.localHeader;
  const std::uint8_t* extra = ctx.extraField.get();
  const std::size_t extraLength = ctx.extraFieldLength;

  const Zip64Values z64 = HeaderZip64Values(ctx, local);
  ctx.memberSize = static_cast<std::int64_t>(z64.size);
  ctx.memberBytesLeft = static_cast<std::int64_t>(z64.packedSize);
  ctx.expectedCrc = local.crc;
  if (local.generalFlags & kFlagDataDescriptor) {
    ctx.memberSize = entry.size;
    ctx.memberBytesLeft = entry.packedSize;
    ctx.expectedCrc = entry.crc;
  }
  if (std::optional<std::u16string> name = UnicodePathName(ctx)) ctx.currentName = *name;

  ctx.memberModified = entry.modifiedTime;
  ctx.memberAccessed = entry.accessTime;
  ctx.memberCreated = entry.creationTime;
  ReadTimeExtras(extra, extraLength, ctx.memberModified, ctx.memberAccessed, ctx.memberCreated);

  ctx.memberMethod = local.method;
  ctx.memberAes = AesEntryInfo{};
  AesEntryInfo localAes;
  if (local.method == kMethodAes && ReadAesExtra(extra, extraLength, localAes)) {
    ctx.memberAes = localAes;
  } else if (entry.aes.present) {
    ctx.memberAes = entry.aes;
  }
  if (ctx.memberAes.present) ctx.memberMethod = ctx.memberAes.actualMethod;
}

}  // namespace

bool ReadLocalRecord(ExtractionContext& ctx, LoopState& st, const EntryRecord& entry, bool first) {
  if (!SelectVolume(ctx, st, entry.diskNumber)) return false;
  if (!FindLocalHeader(ctx, st, entry, first)) return false;
  if (!ReadLocalFields(ctx, st)) return false;
  SetMemberFromLocalRecord(ctx, entry);
  return true;
}

}  // namespace qrx
