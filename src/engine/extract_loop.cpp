// The extraction loop: central passes over blocks of entries, the local pass
// of each block (local_entry.cpp), folder times and the final result.
#include "engine/extract_loop.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/engine_callbacks.h"
#include "engine/engine_result.h"
#include "engine/extra_fields.h"
#include "engine/extract_loop_state.h"
#include "engine/extract_options.h"
#include "engine/install_journal.h"
#include "engine/zip_format.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/path_name.h"
#include "foundation/path_select.h"
#include "foundation/path_system.h"

namespace qrx {

using namespace zip;

namespace {

// Extracts an archive by alternating two passes: CentralPass gathers selected entries from the
// central directory, then LocalEntry handles them one by one. Both use the same input buffer, so
// RunExtractionLoop saves the directory position between them and reads that block again before
// the next round. LoopState carries the stop flags, counters and highest result through both
// passes, and FinalResult turns them into the returned value.
constexpr std::size_t kBlockEntries = 64;

// An entry is selected when its name part matches one of the masks ("*", the
// only mask this system passes, selects everything).
bool MatchesMasks(const ExtractOptions& options, const std::u16string& name) {
  // The lone "*" leaves the decision to IsEntrySelected with the full name. Other masks see the
  // name part only, and an empty list selects nothing.
  if (options.fileMasks.size() == 1 && options.fileMasks[0] == u"*") return IsEntrySelected(name);
  for (const std::u16string& mask : options.fileMasks) {
    if (MatchesWildcard(NamePart(name), mask)) return true;
  }
  return false;
}

// Reads central headers into `block` until it holds 64 entries (no limit for a
// split archive), the directory ends or a header fails.
void CentralPass(ExtractionContext& ctx, LoopState& st, std::vector<EntryRecord>& block) {
  ErrorTracker& errors = Errors();
  const std::u16string& archive = ctx.options->archiveName;
  while (ctx.multiVolume || block.size() < kBlockEntries) {
    const std::optional<std::uint32_t> signature = ReadSignature(ctx);
    if (!signature) {
      st.Raise(ResultEndOfArchive);
      st.stop = true;
      return;
    }
    if (*signature != kCentralHeaderSignature) {
      const std::uint64_t total = ctx.endRecord.totalEntries;
      if ((st.headersRead & 0xFFFF) != (total & 0xFFFF) && total != 0xFFFF) {
        errors.ReportCorruptArchive(archive);
        st.Raise(ResultBadArchive);
      } else if (!(*signature == kEndRecordSignature ||
                   (ctx.zip64 && *signature == kZip64EndRecordSignature))) {
        st.badDirectoryEnd = true;
      }
      st.stop = true;
      return;
    }
    if (ReadCentralHeader(ctx) != ResultOk) {
      st.Raise(ResultEndOfArchive);
      st.stop = true;
      return;
    }
    EntryRecord entry;
    const EngineResult r = ReadCentralFields(ctx, entry);
    ++st.headersRead;
    if (r > ResultWarning) {
      errors.ReportMessage(MK_FILE_HEADER_CORRUPT, archive, ctx.currentName);
      st.Raise(r);
      st.stop = true;
      return;
    }
    st.Raise(r);
    const CentralHeader& h = ctx.centralHeader;
    if (HasExtraBlock(ctx.extraField.get(), ctx.extraFieldLength, kExtraStrongEncryption)) {
      errors.ReportMessage(MK_UNKNOWN_ENCRYPTION, archive, entry.name, u"AES-0017");
      continue;
    }
    if (!MatchesMasks(*ctx.options, entry.name)) continue;
    if ((h.hostNeeded == 2 && h.versionNeeded > 42) || !IsSupportedMethod(entry.method)) {
      errors.ReportUnknownMethod(archive, entry.name);
      ++st.unsupportedCount;
      continue;
    }
    block.push_back(std::move(entry));
  }
}

// The loop's result from its counters and the highest result met.
EngineResult FinalResult(const LoopState& st) {
  const std::int64_t n = st.lastEntryIndex + 1;
  const EngineResult r = st.result;
  // This test must come first: with no entries, zero wrong passwords would equal n and give
  // ResultAllBadPassword.
  if (n == 0 && r <= ResultWarning) {
    return st.unsupportedCount != 0 ? ResultSomeUnsupported : ResultNothingMatched;
  }
  // With n at 3, three wrong passwords give ResultAllBadPassword, while one turns an otherwise
  // ResultOk run into ResultWarning. Results above ResultWarning pass through unchanged.
  if (n == st.wrongPasswordCount && r <= ResultWarning) return ResultAllBadPassword;
  if (st.unsupportedCount != 0 && r <= ResultWarning) return ResultSomeUnsupported;
  if (st.wrongPasswordCount != 0 && r == ResultOk) return ResultWarning;
  return r;
}

}  // namespace

EngineResult RunExtractionLoop(ExtractionContext& ctx) {
  LoopState st;
  if (!CurrentDirectory(st.outputFolder)) st.outputFolder.clear();
  ExtractOptions& options = *ctx.options;
  if (options.journal) options.journal->SetBaseFolder(st.outputFolder);
  EngineCallbacks& callbacks = *ctx.callbacks;
  callbacks.OnArchiveStatus(options.command, options.archiveName);
  std::vector<EntryRecord> block;
  block.reserve(kBlockEntries);

  while (!callbacks.IsCancelRequested() && !st.stop && !st.endLoop) {
    block.clear();
    CentralPass(ctx, st, block);

    const std::int64_t savedBlockPosition = ctx.blockPosition;
    const std::int64_t savedOffset = ctx.inputPointer - ctx.inputBlock.get();
    const std::int64_t savedCount = ctx.inputCount;
    const std::int64_t savedBytes = ctx.blockBytes;

    if (ctx.multiVolume && !block.empty()) {
      ctx.currentVolume = 0u;
      SwitchVolume(ctx, VolumeName(options.archiveName, 0));
      callbacks.OnArchiveStatus(options.command, options.archiveName);
    }
    for (EntryRecord& entry : block) {
      if (!LocalEntry(ctx, st, entry)) break;
    }
    ctx.currentEntry = nullptr;
    if (st.stop || st.endLoop) break;

    // Continue the central directory where this pass stopped.
    if (savedBlockPosition >= 0 && ctx.archiveFile && ctx.archiveFile->IsOpen()) {
      ctx.archiveFile->Seek(savedBlockPosition, 0);
      ctx.blockBytes = std::max<std::int64_t>(ReadArchiveBlock(ctx, ctx.inputBlock.get(), kInputBlockSize), 0);
      ctx.blockPosition = savedBlockPosition;
      ctx.blockVolumeChanges = ctx.volumeChanges;
      if (ctx.blockBytes != savedBytes) {
        st.Raise(ResultEndOfArchive);
        break;
      }
      ctx.inputPointer = ctx.inputBlock.get() + savedOffset;
      ctx.inputCount = savedCount;
    }
  }

  st.folderTimes.Apply();
  if (!callbacks.IsCancelRequested() && st.badDirectoryEnd && !ctx.multiVolume) {
    Errors().ReportCorruptArchive(options.archiveName);
    st.Raise(ResultWarning);
  }
  // A run the user ended has processed what it had reached: its code is the
  // cancel's (RunEngine), not "no files". Folders alone, when every file was
  // refused for its password, are no installation either.
  ctx.stoppedByUser = st.stoppedByUser || callbacks.IsCancelRequested();
  const bool nothingInstalled =
      ctx.entriesCreated == 0 || (st.wrongPasswordCount != 0 && ctx.filesCreated == 0);
  if (nothingInstalled && !ctx.stoppedByUser && options.command != u'I') {
    Errors().ReportMessage(MK_NO_FILES);
    Errors().RaiseExitCode(XC_NO_FILES);
  }
  return FinalResult(st);
}

}  // namespace qrx
