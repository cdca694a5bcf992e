// Buffered archive input: every read from the archive goes through the one
// 8192-byte input block of the ExtractionContext, continuing transparently
// into the next volume of a split archive. The input can be limited to the
// current member's packed bytes so that the decoder and the decryption see the
// member's end as the end of input.
//
// Taking member bytes (decoder, decryption, stored copy): use TakeMemberByte,
// which is an inline decrement-and-read; only an empty block costs a call.
// Blocks loaded by ReadMemberByte are decrypted in place (DecryptRun) while
// ctx.memberEncrypted is set, so bytes taken are always plain.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_result.h"
#include "engine/extraction_context.h"

namespace qrx {

// Opens options->archiveName for reading as ctx.archiveFile. On failure
// reports ReportOpenFailure with the name and returns false.
bool OpenArchiveFile(ExtractionContext& ctx);
// From here on the open archive file ends at `end` (or where it really ends,
// when that comes first) for every read, seek and length.
void EndArchiveFileAt(ExtractionContext& ctx, std::int64_t end);

// Reads up to count bytes from the archive file, continuing into the next
// volume. Returns the bytes read, or -1 on a read error.
std::int64_t ReadArchiveBlock(ExtractionContext& ctx, std::uint8_t* destination, std::int64_t count);

// Copies count bytes from the input, refilling the block as needed. Returns the
// bytes copied (fewer only at the end of the archive), or 0 after a read
// error (reported with currentName).
std::int64_t ReadArchiveBytes(ExtractionContext& ctx, void* destination, std::int64_t count);

// Positions the input at archive offset + extraBytes. Returns ResultOk,
// ResultBadArchive when that is negative, or ResultEndOfArchive when nothing
// can be read there.
EngineResult SeekArchive(ExtractionContext& ctx, std::int64_t offset);

// Offset in the open archive file of the next unread input byte (extraBytes
// included).
std::int64_t InputFilePosition(const ExtractionContext& ctx);

// The position every progress report gives, against progressTotal: file bytes
// read and used so far, counted over the whole files (the image in front of
// the archive included), the volumes already finished (progressDone) plus the
// next unread byte of the open one.
inline std::int64_t ProgressPosition(const ExtractionContext& ctx) {
  return InputFilePosition(ctx) + ctx.progressDone;
}

// Next byte of the current member's packed data (0..255), or -1 at the
// member's end or on a read error. Called only when the block is used up.
int ReadMemberByte(ExtractionContext& ctx);

inline int TakeMemberByte(ExtractionContext& ctx) {
  if (--ctx.inputCount >= 0) return *ctx.inputPointer++;
  return ReadMemberByte(ctx);
}

// Sets aside the loaded bytes behind the current member (memberBytesLeft) and
// counts the loaded member bytes off memberBytesLeft.
void LimitInputToMember(ExtractionContext& ctx);
// Undoes LimitInputToMember: unconsumed member bytes go back to
// memberBytesLeft and the held-back bytes become current again.
void RestoreInputAfterMember(ExtractionContext& ctx);

// Volume file names of a split archive: disk 0 is NAME.z01 (or .zx01 for a
// zipx archive), disk 1 NAME.z02, ...; the last disk is NAME.zip (.zipx).
std::u16string VolumeName(const std::u16string& archiveName, std::uint32_t diskIndex);
std::u16string LastVolumeName(const std::u16string& archiveName);
bool IsZipxArchiveName(const std::u16string& archiveName);
// Adds the sizes of the existing volumes 0, 1, ... to progressTotal.
void CountVolumeSizes(ExtractionContext& ctx);
// Closes the open volume and opens options->archiveName; false after
// ReportOpenFailure.
bool SwitchVolume(ExtractionContext& ctx, const std::u16string& name);

}  // namespace qrx
