// The extraction loop: central passes over blocks of entries, the local pass
// of each block (local_entry.cpp), folder times and the final result.
#include "engine/extract_loop.h"

#include <algorithm>
#include <vector>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/engine_callbacks.h"
#include "engine/engine_result.h"
#include "engine/extra_fields.h"
#include "engine/extract_loop_state.h"
#include "engine/extract_options.h"
#include "engine/zip_format.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/path_name.h"
#include "foundation/text_char_class.h"
#include "foundation/path_safe.h"
#include "foundation/path_select.h"

namespace qrx {

using namespace zip;

namespace {

constexpr std::size_t kBlockEntries = 64;

// A component of dots and spaces with at least two dots ("..", ".. ", "...")
// may be taken as the parent folder once the system drops trailing dots and
// spaces; treat it as a parent reference.
bool IsParentLike(std::u16string_view component) {
  int dots = 0;
  for (char16_t c : component) {
    if (c == u'.') ++dots;
    else if (c != u' ') return false;
  }
  return dots >= 2;
}

// Windows opens a device for these names in any folder, with or without an
// extension ("nul.txt", "COM1 "), so an entry called that would write to the
// device instead of a file.
bool IsDeviceName(std::u16string_view component) {
  std::size_t end = component.find(u'.');
  if (end == std::u16string_view::npos) end = component.size();
  while (end > 0 && component[end - 1] == u' ') --end;
  std::u16string base;
  for (char16_t c : component.substr(0, end)) base += AsciiUpper(c);
  static constexpr std::u16string_view kFixed[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (std::u16string_view name : kFixed) {
    if (base == name) return true;
  }
  if (base.size() != 4 || (base.compare(0, 3, u"COM") != 0 && base.compare(0, 3, u"LPT") != 0)) return false;
  const char16_t last = base[3];
  return (last >= u'0' && last <= u'9') || last == u'\u00b9' || last == u'\u00b2' || last == u'\u00b3';
}

// Leaves no colon (a stream name once the drive has been stripped) and no
// device name among the components: each such component gets a "_" in front.
void GuardComponents(std::u16string& name) {
  for (char16_t& c : name) {
    if (c == u':') c = u'_';
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsPathSeparator(name[i])) {
      if (IsDeviceName(std::u16string_view(name).substr(start, i - start))) {
        name.insert(start, 1, u'_');
        ++i;
      }
      start = i + 1;
    }
  }
}

std::uint32_t Sig(const std::uint8_t* p) { return Get32(p); }

// An entry is selected when its name part matches one of the masks ("*", the
// only mask this system passes, selects everything).
bool MatchesMasks(const ExtractOptions& options, const std::u16string& name) {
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
    std::uint8_t sig[4];
    if (ReadArchiveBytes(ctx, sig, 4) != 4) {
      st.Raise(ResultEndOfArchive);
      st.stop = true;
      return;
    }
    if (Sig(sig) != kCentralHeaderSignature) {
      const std::uint64_t total = ctx.endRecord.totalEntries;
      if ((st.headersRead & 0xFFFF) != (total & 0xFFFF) && total != 0xFFFF) {
        errors.ReportCorruptArchive(archive);
        st.Raise(ResultBadArchive);
      } else if (!(Sig(sig) == kEndRecordSignature ||
                   (ctx.zip64 && Sig(sig) == kZip64EndRecordSignature))) {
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
    const bool methodKnown = entry.method == kMethodStored || entry.method == kMethodDeflate ||
                             entry.method == kMethodDeflate64;
    if ((h.hostNeeded == 2 && h.versionNeeded > 42) || !methodKnown) {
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
  if (n == 0 && r <= ResultWarning) {
    return st.unsupportedCount != 0 ? ResultSomeUnsupported : ResultNothingMatched;
  }
  if (n == st.wrongPasswordCount && r <= ResultWarning) return ResultAllBadPassword;
  if (st.unsupportedCount != 0 && r <= ResultWarning) return ResultSomeUnsupported;
  if (st.wrongPasswordCount != 0 && r == ResultOk) return ResultWarning;
  return r;
}

}  // namespace

std::u16string SafeOutputName(const std::u16string& name) {
  std::u16string safe = name;
  for (;;) {
    std::u16string stripped;
    StripUnsafePrefix(safe, &stripped);
    safe = std::move(stripped);
    // Drop everything up to and including the last component that could act
    // as a parent reference.
    std::size_t cut = std::u16string::npos;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= safe.size(); ++i) {
      if (i == safe.size() || IsPathSeparator(safe[i])) {
        if (IsParentLike(std::u16string_view(safe).substr(start, i - start))) cut = i;
        start = i + 1;
      }
    }
    if (cut == std::u16string::npos) {
      GuardComponents(safe);
      return safe;
    }
    safe.erase(0, std::min(cut + 1, safe.size()));
  }
}

EngineResult RunExtractionLoop(ExtractionContext& ctx) {
  LoopState st;
  ExtractOptions& options = *ctx.options;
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
      ctx.currentVolume = 0;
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
  if (ctx.entriesCreated == 0 && options.command != u'I') {
    if (!st.passwordCancelled) Errors().ReportMessage(MK_NO_FILES);
    Errors().RaiseExitCode(XC_NO_FILES);
  }
  return FinalResult(st);
}

}  // namespace qrx
