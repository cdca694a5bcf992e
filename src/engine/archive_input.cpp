// The buffered archive input and the volume changes of split archives.
#include "engine/archive_input.h"

#include <algorithm>
#include <cstring>

#include "engine/crypto/member_decryption.h"
#include "engine/engine_callbacks.h"
#include "engine/extract_options.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/look_up_entry.h"


namespace qrx {

namespace {

// The module file as the engine reads it. Once EndAt is called the file ends
// there for every read, seek and length: a signature's certificate table
// follows the signed part of the file, and nothing in it may name or hold
// archive data. The position is kept here, so a read costs no extra call.
class ArchiveFile final : public DiskFile {
 public:
  void EndAt(std::int64_t end) {
    const std::int64_t length = DiskFile::Length();
    position_ = DiskFile::Tell();
    end_ = std::min(end, length);
  }
  std::int32_t Read(void* buffer, std::uint32_t size) override {
    if (end_ < 0) return DiskFile::Read(buffer, size);
    if (position_ >= end_) return 0;
    size = static_cast<std::uint32_t>(std::min<std::int64_t>(size, end_ - position_));
    const std::int32_t count = DiskFile::Read(buffer, size);
    position_ += count;
    return count;
  }
  bool Seek(std::int64_t offset, int origin) override {
    if (end_ < 0) return DiskFile::Seek(offset, origin);
    const std::int64_t base = origin == kSeekBegin ? 0 : origin == kSeekCurrent ? position_ : end_;
    std::int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) target = -1;  // the system refuses it below
    DiskFile::Seek(target, kSeekBegin);
    position_ = target;
    return true;
  }
  std::int64_t Tell() override { return end_ < 0 ? DiskFile::Tell() : position_; }
  std::int64_t Length() override { return end_ < 0 ? DiskFile::Length() : end_; }

 private:
  std::int64_t end_ = -1;  // -1: the whole file
  std::int64_t position_ = 0;
};

bool ArchiveIsOpen(const ExtractionContext& ctx) {
  return ctx.archiveFile != nullptr && ctx.archiveFile->IsOpen();
}

// Reads up to count bytes from the open file, asking again after short reads
// until the file ends.
std::int64_t ReadFromFile(ExtractionContext& ctx, std::uint8_t* destination, std::int64_t count) {
  // With no open file this counts as the end of input, not as an error, so after a failed volume
  // change callers see a short read.
  if (!ArchiveIsOpen(ctx)) return 0;
  std::int64_t total = 0;
  while (total < count) {
    // Read takes a 32-bit count and returns a signed 32-bit one, so one request is capped at 1 GiB
    // to keep the result positive.
    const auto ask = static_cast<std::uint32_t>(std::min<std::int64_t>(count - total, 1 << 30));
    const std::int32_t n = ctx.archiveFile->Read(destination + total, ask);
    // An error discards the count of bytes already read by this call.
    if (n < 0) return -1;
    if (n == 0) break;
    total += n;
  }
  return total;
}

std::int64_t SizeOfFile(const std::u16string& name) {
  DirEntryInfo info;
  return LookUpEntry(name, info) ? static_cast<std::int64_t>(info.size) : 0;
}

// Loads the next sequential block into inputBlock (as ReadArchiveBytes and
// ReadMemberByte refill). Returns the bytes loaded or -1.
std::int64_t RefillBlock(ExtractionContext& ctx) {
  // The count is taken before the read, because ReadArchiveBlock may change volumes. A block that
  // spans two volumes then carries an outdated count, and SeekArchive and InputFilePosition do not
  // match it to a position in the open file.
  const std::uint32_t changesBefore = ctx.volumeChanges;
  const std::int64_t n = ReadArchiveBlock(ctx, ctx.inputBlock.get(), kInputBlockSize);
  ctx.blockPosition += kInputBlockSize;
  ctx.blockVolumeChanges = changesBefore;
  ctx.blockBytes = std::max<std::int64_t>(n, 0);
  ctx.inputPointer = ctx.inputBlock.get();
  ctx.inputCount = ctx.blockBytes;
  return n;
}

}  // namespace

bool OpenArchiveFile(ExtractionContext& ctx) {
  auto file = std::make_unique<ArchiveFile>();
  if (!file->Open(ctx.options->archiveName, 0)) {
    ctx.archiveFile.reset();
    Errors().ReportOpenFailure(ctx.options->archiveName);
    return false;
  }
  ctx.archiveFileLength = file->Length();
  ctx.archiveFile = std::move(file);
  return true;
}

void EndArchiveFileAt(ExtractionContext& ctx, std::int64_t end) {
  if (!ArchiveIsOpen(ctx)) return;
  static_cast<ArchiveFile&>(*ctx.archiveFile).EndAt(end);  // OpenArchiveFile is the only maker of archiveFile
  ctx.archiveFileLength = ctx.archiveFile->Length();
}

bool SwitchVolume(ExtractionContext& ctx, const std::u16string& name) {
  if (ctx.archiveFile) ctx.archiveFile->Close();
  ctx.archiveFile.reset();
  // Counted even if the open below fails, so that a block loaded from the old volume no longer
  // passes for part of the current one.
  ++ctx.volumeChanges;
  ctx.options->archiveName = name;
  return OpenArchiveFile(ctx);
}

std::int64_t ReadArchiveBlock(ExtractionContext& ctx, std::uint8_t* destination, std::int64_t count) {
  std::int64_t total = ReadFromFile(ctx, destination, count);
  if (total < 0) return -1;
  // A split archive continues in the next volume until the last one.
  while (total < count && ctx.multiVolume && ctx.currentVolume &&
         *ctx.currentVolume < ctx.endRecord.thisDisk) {
    // Must come before SwitchVolume, which overwrites archiveName with the next volume's name.
    ctx.progressDone += SizeOfFile(ctx.options->archiveName);
    // With thisDisk 2 and volume 0 open, next is 1 and gets a numbered name; the round after that
    // reaches 2 and takes the last volume's name.
    const std::uint32_t next = *ctx.currentVolume + 1;
    const std::u16string name = next == ctx.endRecord.thisDisk
                                    ? LastVolumeName(ctx.options->archiveName)
                                    : VolumeName(ctx.options->archiveName, next);
    ctx.currentVolume = next;
    // The bytes from earlier volumes still count, so a volume that won't open looks like a short
    // read.
    if (!SwitchVolume(ctx, name)) return total;
    ctx.callbacks->OnArchiveStatus(ctx.options->command, ctx.options->archiveName);
    const std::int64_t more = ReadFromFile(ctx, destination + total, count - total);
    if (more < 0) return -1;
    total += more;
  }
  return total;
}

std::int64_t ReadArchiveBytes(ExtractionContext& ctx, void* destination, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::int64_t copied = 0;
  while (copied < count) {
    if (ctx.inputCount <= 0) {
      const std::int64_t n = RefillBlock(ctx);
      if (n < 0) {
        // Returns 0 even when earlier rounds copied bytes, so a partial copy is not mistaken for
        // the archive's end.
        Errors().ReportReadFailure(ctx.currentName);
        return 0;
      }
      if (n == 0) return copied;
    }
    const std::int64_t take = std::min(ctx.inputCount, count - copied);
    std::memcpy(out + copied, ctx.inputPointer, static_cast<std::size_t>(take));
    ctx.inputPointer += take;
    ctx.inputCount -= take;
    copied += take;
  }
  return copied;
}

EngineResult SeekArchive(ExtractionContext& ctx, std::int64_t offset) {
  std::int64_t target;
  if (__builtin_add_overflow(offset, ctx.extraBytes, &target)) {
    // A sum that overflows from a negative offset lies before the file, any other lies past its
    // end.
    return offset < 0 ? ResultBadArchive : ResultEndOfArchive;
  }
  if (target < 0) return ResultBadArchive;
  // The mask needs a power-of-two block size: target 10000 gives aligned 8192 and within 1808.
  const std::int64_t aligned = target & ~static_cast<std::int64_t>(kInputBlockSize - 1);
  const std::int64_t within = target - aligned;
  // Inside the loaded block: only the pointer moves.
  if (ctx.blockPosition == aligned && ctx.blockVolumeChanges == ctx.volumeChanges &&
      within < ctx.blockBytes) {
    ctx.inputPointer = ctx.inputBlock.get() + within;
    ctx.inputCount = ctx.blockBytes - within;
    return ResultOk;
  }
  // The old block is dropped before anything can fail. Since aligned is never negative, -1 cannot
  // match in a later seek, and an early return leaves the input empty.
  ctx.blockPosition = -1;
  ctx.blockBytes = 0;
  ctx.inputPointer = ctx.inputBlock.get();
  ctx.inputCount = 0;
  // Beyond the end there is nothing to read; a hostile offset must not reach
  // the system's seek, which fails (and throws) for huge positions.
  if (!ArchiveIsOpen(ctx) || target >= ctx.archiveFileLength) return ResultEndOfArchive;
  ctx.archiveFile->Seek(aligned, 0);
  const std::int64_t position = ctx.archiveFile->Tell();
  const std::uint32_t changesBefore = ctx.volumeChanges;
  const std::int64_t n = ReadArchiveBlock(ctx, ctx.inputBlock.get(), kInputBlockSize);
  if (n < 1) return ResultEndOfArchive;
  ctx.blockPosition = position;
  ctx.blockVolumeChanges = changesBefore;
  ctx.blockBytes = n;
  const std::int64_t skip = target - position;
  // A short read may end before the target even though the block itself loaded.
  if (skip < 0 || skip >= n) {
    ctx.inputCount = 0;
    return ResultEndOfArchive;
  }
  ctx.inputPointer = ctx.inputBlock.get() + skip;
  ctx.inputCount = n - skip;
  return ResultOk;
}

std::int64_t InputFilePosition(const ExtractionContext& ctx) {
  // Progress counts file bytes (the image in front of the archive included),
  // as progressTotal does; a block that ran on into the next volume says
  // nothing about the open volume, whose own position is asked instead.
  if (ctx.blockPosition >= 0 && ctx.blockVolumeChanges == ctx.volumeChanges) {
    return ctx.blockPosition + (ctx.inputPointer - ctx.inputBlock.get());
  }
  return ArchiveIsOpen(ctx) ? ctx.archiveFile->Tell() : 0;
}

int ReadMemberByte(ExtractionContext& ctx) {
  if (ctx.memberBytesLeft <= 0) {
    --ctx.memberBytesLeft;
    // TakeMemberByte has left the count at -1; zero makes its next call come here again and get -1
    // again.
    ctx.inputCount = 0;
    return -1;
  }
  const std::int64_t n = RefillBlock(ctx);
  if (n <= 0) {
    if (n < 0) Errors().ReportReadFailure(ctx.options->archiveName);
    ctx.inputCount = 0;
    return -1;
  }
  // Has to precede decryption, so that DecryptRun changes only this member's bytes and the headers
  // behind them stay as read.
  LimitInputToMember(ctx);
  if (ctx.memberEncrypted && ctx.inputCount > 0) {
    DecryptRun(ctx, ctx.inputPointer, static_cast<std::size_t>(ctx.inputCount));
  }
  if (--ctx.inputCount < 0) {
    ctx.inputCount = 0;
    return -1;
  }
  return *ctx.inputPointer++;
}

void LimitInputToMember(ExtractionContext& ctx) {
  if (ctx.inputCount < 0) ctx.inputCount = 0;
  const std::int64_t memberPart = std::max<std::int64_t>(ctx.memberBytesLeft, 0);
  // With 8192 bytes loaded and 3000 left in the member, 5192 are held back, inputCount becomes
  // 3000 and memberBytesLeft 0. With 20000 left, the whole block is current and 11808 remain.
  if (memberPart < ctx.inputCount) {
    ctx.heldBackCount = ctx.inputCount - memberPart;
    ctx.heldBackPointer = ctx.inputPointer + memberPart;
    ctx.inputCount = memberPart;
  } else {
    ctx.heldBackCount = 0;
    ctx.heldBackPointer = nullptr;
  }
  // The whole loaded part is counted off at once, so taking single bytes leaves memberBytesLeft
  // alone.
  ctx.memberBytesLeft -= ctx.inputCount;
}

void RestoreInputAfterMember(ExtractionContext& ctx) {
  const std::int64_t unconsumed = std::max<std::int64_t>(ctx.inputCount, 0);
  ctx.memberBytesLeft += unconsumed;
  if (ctx.heldBackPointer != nullptr) {
    // The unconsumed bytes lie directly before the held-back ones. If 100 of the 3000 were not
    // taken, the pointer steps back 100 and the count becomes 5292.
    ctx.inputPointer = ctx.heldBackPointer - unconsumed;
    ctx.inputCount = ctx.heldBackCount + unconsumed;
    // Reads past the member's end push the counter below zero.
    if (ctx.memberBytesLeft < 0) ctx.memberBytesLeft = 0;
    ctx.heldBackPointer = nullptr;
    ctx.heldBackCount = 0;
  } else if (ctx.inputCount < 0) {
    ctx.inputCount = 0;
  }
}

void CountVolumeSizes(ExtractionContext& ctx) {
  for (std::uint32_t index = 0; index <= 0xFFFF; ++index) {
    DirEntryInfo info;
    // The first missing number ends the count, so volumes after a gap are not added.
    if (!LookUpEntry(VolumeName(ctx.options->archiveName, index), info)) break;
    ctx.progressTotal += static_cast<std::int64_t>(info.size);
  }
}

}  // namespace qrx
