// One member: output file, data copy or decoding, checks, clean-up.
#include "engine/extract_member.h"

#include <algorithm>
#include <cstring>

#include "engine/archive_input.h"
#include "engine/crypto/constant_time.h"
#include "engine/crypto/member_decryption.h"
#include "engine/engine_callbacks.h"
#include "engine/engine_result.h"
#include "engine/extract_options.h"
#include "engine/inflate.h"
#include "engine/lzma_decoder.h"
#include "engine/member_stages.h"
#include "engine/output_files.h"
#include "engine/zip_format.h"
#include "foundation/crc32.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/file_attributes.h"


namespace qrx {

namespace {

constexpr std::int64_t kPresizeMinimum = 1000000;
constexpr std::int64_t kPresizeCheckedAbove = 100000000;
constexpr std::size_t kAuthCodeSize = 10;

// Copies the member's packed bytes through the window, reporting progress and
// noticing a cancel once per full window, and reporting progress once more at
// the end so that the bar also moves over archives of small stored files.
void CopyStored(ExtractionContext& ctx) {
  std::uint8_t* window = ctx.storeWindow;
  std::size_t gathered = 0;
  for (;;) {
    if (ctx.inputCount <= 0) {
      const int byte = ReadMemberByte(ctx);  // refills the block (decrypted) or ends
      if (byte < 0) break;
      window[gathered++] = static_cast<std::uint8_t>(byte);
    } else {
      const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(ctx.inputCount),
                                                     kWindowSize - gathered);
      std::memcpy(window + gathered, ctx.inputPointer, take);
      ctx.inputPointer += take;
      ctx.inputCount -= static_cast<std::int64_t>(take);
      gathered += take;
    }
    if (gathered == kWindowSize) {
      ctx.callbacks->OnProgress(ProgressPosition(ctx), ctx.progressTotal);
      ctx.callbacks->OnPumpMessages();
      if (ctx.callbacks->IsCancelRequested()) break;
      FlushOutput(ctx, window, gathered);
      gathered = 0;
    }
  }
  FlushOutput(ctx, window, gathered);
  ctx.callbacks->OnProgress(ProgressPosition(ctx), ctx.progressTotal);
}

void Presize(ExtractionContext& ctx, bool& presized) {
  const std::int64_t size = ctx.memberSize;
  if (size <= kPresizeMinimum || size / 1024 >= ctx.memberBytesLeft) return;
  // A split archive whose next volume could not be opened has no archive file
  // open here: its length is unknown, so nothing is pre-sized.
  const bool open = ctx.archiveFile && ctx.archiveFile->IsOpen();
  if (size > kPresizeCheckedAbove && (!open || ctx.archiveFile->Length() <= ctx.memberBytesLeft)) return;
  ctx.outputFile->Seek(size, 0);
  presized = ctx.outputFile->Truncate();
  ctx.outputFile->Seek(0, 0);
}

// Reads the 10 bytes stored behind the encrypted data, undecrypted.
bool AuthenticationCodeMatches(ExtractionContext& ctx) {
  std::uint8_t computed[kAuthCodeSize];
  AesAuthenticationCode(ctx, computed);
  RestoreInputAfterMember(ctx);
  // A decoder that asked past the member's end leaves the count at -1.
  ctx.memberBytesLeft = std::max<std::int64_t>(ctx.memberBytesLeft, 0) + kAuthCodeSize;
  ctx.memberEncrypted = false;
  LimitInputToMember(ctx);
  // Whatever the decoder left unread comes first; the code is the last 10 bytes.
  std::uint8_t stored[kAuthCodeSize];
  std::int64_t have = 0;
  for (int byte; (byte = TakeMemberByte(ctx)) >= 0;) {
    if (have == static_cast<std::int64_t>(kAuthCodeSize)) std::memmove(stored, stored + 1, kAuthCodeSize - 1), --have;
    stored[have++] = static_cast<std::uint8_t>(byte);
  }
  return have == static_cast<std::int64_t>(kAuthCodeSize) &&
         ConstantTimeEqual(stored, computed, kAuthCodeSize);
}

// The member's result for the decoder's: a decoded member is fine, a decoder
// out of memory is ResultNoMemory, and anything else is a damaged member.
EngineResult ResultOfInflate(InflateResult decoded) {
  switch (decoded) {
    case InflateResult::kOk: return ResultOk;
    case InflateResult::kNoMemory: return ResultNoMemory;
    case InflateResult::kBadData:
    case InflateResult::kBadCode: return ResultError;
  }
  return ResultError;
}

// Deletes an output file that is not to be kept. CloseOutputFile has already
// given it the entry's attributes, and Windows refuses to delete a read-only
// file, so they are reset first.
void DeleteUnwantedOutput(const std::u16string& name) {
  SetAttributes(name, 0);
  DeleteOutputFile(name);
}

}  // namespace

void FlushOutput(ExtractionContext& ctx, const std::uint8_t* bytes, std::size_t count) {
  const std::size_t n = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(count), std::max<std::int64_t>(ctx.bytesToWrite, 0)));
  if (n == 0) return;
  ctx.bytesToWrite -= static_cast<std::int64_t>(n);
  ctx.memberCrc = Crc32Update(ctx.memberCrc, bytes, n);
  if (ctx.outputFile) ctx.outputFile->Write(bytes, n);
}

EngineResult ExtractMember(ExtractionContext& ctx, const std::u16string& name, MemberOutput output) {
  // A test run has no output file: FlushOutput then only keeps the CRC.
  const bool testing = ctx.options->IsTest();
  const bool knownAbsent = output == MemberOutput::kKnownAbsent;
  ctx.memberCrc = 0xFFFFFFFF;
  if (!testing && output != MemberOutput::kAlreadyCreated && !CreateOutputFile(ctx, name, knownAbsent)) {
    CreateFolderChain(name, true, ctx.options->journal);
    // Looked up again unless the caller knew: the journal must not take a file
    // that was there for one this run created.
    if (!CreateOutputFile(ctx, name, knownAbsent)) {
      Errors().ReportCreateFailure(name);
      return ResultCannotCreate;
    }
  }
  bool presized = false;
  if (!testing) Presize(ctx, presized);
  ++ctx.entriesCreated;
  ++ctx.filesCreated;
  ctx.bytesToWrite = ctx.memberSize;
  LimitInputToMember(ctx);

  EngineResult result = ResultOk;
  switch (ctx.memberMethod) {
    case zip::kMethodStored:
      CopyStored(ctx);
      break;
    case zip::kMethodDeflate:
    case zip::kMethodDeflate64: {
      result = ResultOfInflate(Inflate(ctx, ctx.memberMethod == zip::kMethodDeflate64));
      break;
    }
    case zip::kMethodLzma:
      result = ResultOfInflate(DecodeLzma(ctx));
      break;
    default:
      Errors().ReportUnknownMethod(name);
      RestoreInputAfterMember(ctx);
      if (!testing) {
        CloseOutputFile(ctx);
        DeleteUnwantedOutput(name);
      }
      return ResultWarning;
  }

  bool deleteFile = false;
  const bool cancelled = ctx.callbacks->IsCancelRequested();
  if (cancelled) deleteFile = true;
  if (result == ResultNoMemory) Errors().ReportOutOfMemory();

  if (!cancelled) {
    bool failed = false;
    bool crcChecked = true;
    if (ctx.memberEncrypted && ctx.memberAes.present) {
      failed = !AuthenticationCodeMatches(ctx);
      // AE-2 stores no CRC: the code vouches for the data, not for a decoder that failed on it.
      if (!failed && !ctx.memberAes.isAe1) {
        crcChecked = false;
        failed = result != ResultOk;
      }
    }
    if (!failed && crcChecked) failed = (ctx.memberCrc ^ 0xFFFFFFFFu) != ctx.expectedCrc;
    if (failed) {
      if (result <= ResultError) {  // not when the decoder ran out of memory
        const bool encrypted = (ctx.currentEntry != nullptr && (ctx.currentEntry->flags & kEntryEncrypted));
        Errors().ReportMessage(encrypted ? MK_ENCRYPTED_CHECKSUM : MK_CHECKSUM, ctx.options->archiveName, name);
      }
      if (!ctx.options->keepBrokenFiles) deleteFile = true;
      result = ResultError;
    }
  }
  if (presized && (result != ResultOk || ctx.bytesToWrite != 0) && ctx.outputFile) {
    ctx.outputFile->Truncate();
  }
  if (!testing) {
    CloseOutputFile(ctx);
    if (deleteFile) DeleteUnwantedOutput(name);
  }
  RestoreInputAfterMember(ctx);
  return result;
}

}  // namespace qrx
