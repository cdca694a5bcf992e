// The local pass of the extraction loop: one entry from its local header to
// its extracted member.
#include <algorithm>
#include <string>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/crypto/member_decryption.h"
#include "engine/engine_callbacks.h"
#include "engine/engine_result.h"
#include "engine/extra_fields.h"
#include "engine/extract_loop.h"
#include "engine/extract_loop_state.h"
#include "engine/extract_member.h"
#include "engine/extract_options.h"
#include "engine/zip_format.h"
#include "foundation/error_tracker.h"
#include "foundation/file_attributes.h"
#include "foundation/look_up_entry.h"

namespace qrx {

using namespace zip;

namespace {

// Opens the volume holding `disk` when it is not the open one.
void SelectVolume(ExtractionContext& ctx, std::uint32_t disk) {
  if (!ctx.multiVolume || static_cast<std::int64_t>(disk) == ctx.currentVolume) return;
  const std::u16string& archive = ctx.options->archiveName;
  const std::u16string name = disk == ctx.endRecord.thisDisk ? LastVolumeName(archive)
                                                             : VolumeName(archive, static_cast<int>(disk));
  ctx.currentVolume = static_cast<std::int32_t>(disk);
  SwitchVolume(ctx, name);
}

bool ReadLocalSignature(ExtractionContext& ctx, std::int64_t offset) {
  if (SeekArchive(ctx, offset) != 0) return false;
  std::uint8_t sig[4];
  return ReadArchiveBytes(ctx, sig, 4) == 4 && Get32(sig) == kLocalHeaderSignature;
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

// Result of CompareWithExisting: -1 no such file, 1 the entry is not newer, 0 newer.
int CompareWithExisting(ExtractionContext& ctx, const std::u16string& name) {
  DirEntryInfo info;
  if (!LookUpEntry(name, info)) return -1;
  return ctx.memberModified <= info.modified ? 1 : 0;
}

void ExtractFolder(ExtractionContext& ctx, LoopState& st, const EntryRecord& entry,
                   const std::u16string& name) {
  const ExtractOptions& options = *ctx.options;
  if (options.freshenOnly || name.empty()) return;
  if (FileAttributesOf(name) == kInvalidFileAttributes) {
    const std::uint32_t attributes =
        (entry.hostSystem == 0 || entry.hostSystem == 11) ? entry.attributes : 0;
    const bool setAttributes = !options.noAttributes;
    if (CreateFolder(name, setAttributes, attributes) != kFolderCreated) {
      CreateFolderChain(name, true);
      if (CreateFolder(name, setAttributes, attributes) != kFolderCreated) {
        Errors().ReportMessage(MK_CANNOT_CREATE_FOLDER, options.archiveName, name);
        Errors().ReportSystemError();
        return;
      }
    }
    ++ctx.entriesCreated;
  }
  st.folderTimes.Record(name, options.setModifiedTime ? ctx.memberModified : 0,
                        options.setCreationTime ? ctx.memberCreated : 0,
                        options.setAccessTime ? ctx.memberAccessed : 0);
}

// Decides about an existing file. Returns 0 extract, 1 skip, 6 cancel; sets
// `absent` when no file of the name exists.
int DecideExisting(ExtractionContext& ctx, std::u16string& name, bool& absent) {
  ExtractOptions& options = *ctx.options;
  const int compare = CompareWithExisting(ctx, name);
  absent = compare == -1;
  if (absent) return options.freshenOnly ? kSkip : kReplace;
  if (options.overwriteMode == 2) return kSkip;
  if (compare == 1 && (options.updateOnly || options.freshenOnly)) return kSkip;
  // Replace-all goes through ConfirmOverwrite too: it answers at once but still
  // removes a link standing in the file's place.
  const int answer = ConfirmOverwrite(ctx, name, ctx.memberSize, ctx.memberModified, 0);
  if (answer == kReplace) absent = false;
  return answer;
}

}  // namespace

bool LocalEntry(ExtractionContext& ctx, LoopState& st, EntryRecord& entry) {
  ErrorTracker& errors = Errors();
  ExtractOptions& options = *ctx.options;
  const std::u16string archive = options.archiveName;
  const bool first = st.entriesSeen == 0;
  st.lastEntryIndex = st.entriesSeen++;
  ctx.currentEntry = &entry;
  ctx.currentName = entry.name;

  SelectVolume(ctx, entry.diskNumber);
  if (!FindLocalHeader(ctx, st, entry, first)) return true;
  if (const int r = ReadLocalHeader(ctx); r != 0) {
    errors.ReportCorruptArchive(archive);
    st.Raise(r);
    return true;
  }
  const LocalHeader& local = ctx.localHeader;
  std::uint16_t localFlags = local.generalFlags;
  for (auto [length, kind] : {std::pair{local.nameLength, HeaderField::kName},
                              std::pair{local.extraLength, HeaderField::kExtra}}) {
    const int r = ReadHeaderField(ctx, length, kind, localFlags, false);
    st.Raise(r);
    if (r > 1) {
      errors.ReportMessage(MK_FILE_HEADER_CORRUPT, archive, ctx.currentName);
      return true;
    }
  }
  const std::uint8_t* extra = ctx.extraField.get();
  const std::size_t extraLength = ctx.extraFieldLength;

  // Sizes and CRC of the member: local values, unless they follow the data.
  Zip64Values z64;
  z64.wantSize = local.size == 0xFFFFFFFF;
  z64.wantPackedSize = local.packedSize == 0xFFFFFFFF;
  z64.size = local.size;
  z64.packedSize = local.packedSize;
  if (ApplyZip64Extra(extra, extraLength, true, z64)) ctx.zip64 = true;
  ctx.memberSize = static_cast<std::int64_t>(z64.size);
  ctx.memberBytesLeft = static_cast<std::int64_t>(z64.packedSize);
  ctx.expectedCrc = local.crc;
  if (local.generalFlags & kFlagDataDescriptor) {
    ctx.memberSize = entry.size;
    ctx.memberBytesLeft = entry.packedSize;
    ctx.expectedCrc = entry.crc;
  }
  std::string utf8;
  if (ReadUnicodePathExtra(extra, extraLength, ctx.nameBytesCrc, utf8)) {
    std::uint16_t utf8Flags = kFlagUtf8Name;
    ctx.currentName = DecodeEntryName(utf8, utf8Flags, 0, 0, false);
  }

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

  // Output name: the central name, after the directory test, made safe.
  std::u16string name = entry.name;
  const bool isFolder = ApplyDirectoryTest(name, entry.hostSystem, entry.size, entry.attributes);
  if (name.size() >= 2) {
    for (std::size_t i = 2; i < name.size(); ++i) if (name[i] == u':') name[i] = u'_';
  }
  name = SafeOutputName(name);

  const std::int64_t recordLength = static_cast<std::int64_t>(zip::kLocalHeaderSize) + local.nameLength +
                                    local.extraLength;
  std::int64_t length;
  if (__builtin_add_overflow(recordLength, isFolder ? 0 : std::max<std::int64_t>(ctx.memberBytesLeft, 0), &length))
    length = INT64_MAX;
  if (!st.overlaps.Check(entry.localHeaderOffset, length, entry.diskNumber)) {
    errors.ReportMessage(MK_FILE_HEADER_CORRUPT, archive, name);
    st.Raise(ResultBadArchive);
    st.stop = true;
    return false;
  }
  if (!ctx.callbacks->OnEntryStatus(name, false)) return false;

  if (isFolder) {
    ExtractFolder(ctx, st, entry, name);
    return true;
  }
  bool absent = false;
  const int decision = DecideExisting(ctx, name, absent);
  if (decision == kCancelExtraction) {
    st.stop = true;
    return false;
  }
  if (decision != kReplace) return true;

  ctx.memberEncrypted = (entry.flags & kEntryEncrypted) != 0;
  if (ctx.memberEncrypted) {
    const int check = CheckPassword(ctx);
    if (check == 9) {
      errors.ReportMessage(MK_COUNT_ONLY);
      st.passwordCancelled = true;
      st.endLoop = true;
      ctx.memberEncrypted = false;
      return false;
    }
    if (check == 12) {
      ++st.wrongPasswordCount;
      errors.ReportMessage(MK_FILE_PASSWORD_WRONG, archive, name);
      ctx.memberEncrypted = false;
      return true;
    }
    if (check != 0) {
      errors.ReportMessage(MK_FILE_HEADER_CORRUPT, archive, name);
      st.Raise(check);
      ctx.memberEncrypted = false;
      return true;
    }
  }
  ctx.outputAttributes = entry.attributes;
  const int r = ExtractMember(ctx, name, absent);
  ctx.memberEncrypted = false;
  if (r != 0) st.Raise(r);
  return true;
}

}  // namespace qrx
