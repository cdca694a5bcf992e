// The local pass of the extraction loop for one entry: its local record
// (local_record.cpp), its output name, the overlap check, then the folder or
// the file with the existing-file decision, the password and the member.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/archive_input.h"
#include "engine/crypto/member_decryption.h"
#include "engine/engine_callbacks.h"
#include "engine/engine_result.h"
#include "engine/extract_loop.h"
#include "engine/extract_loop_state.h"
#include "engine/extract_member.h"
#include "engine/extract_options.h"
#include "engine/install_journal.h"
#include "engine/local_record.h"
#include "engine/output_files.h"
#include "engine/zip_format.h"
#include "foundation/error_tracker.h"
#include "foundation/error_tracker_system.h"
#include "foundation/file_attributes.h"
#include "foundation/look_up_entry.h"
#include "foundation/path_long.h"
#include "foundation/path_name.h"
#include "foundation/path_safe.h"
#include "foundation/path_system.h"
#include "foundation/text_char_class.h"

namespace qrx {

namespace {

struct OutputName {
  std::u16string name;
  bool isFolder;
};

// The central name after the directory test (which also normalises
// entry.attributes), each colon from the third character on turned into "_",
// made safe to create below the current folder.
OutputName NameOutput(EntryRecord& entry) {
  std::u16string name = entry.name;
  const bool isFolder = ApplyDirectoryTest(name, entry.hostSystem, entry.size, entry.attributes);
  for (std::size_t i = 2; i < name.size(); ++i) {
    if (name[i] == u':') name[i] = u'_';
  }
  return {SafeOutputName(name), isFolder};
}

// Bytes of the member's local record the overlap check compares: header, name,
// extra field and, for a file, its packed data.
std::int64_t LocalRecordLength(const ExtractionContext& ctx, bool isFolder) {
  const LocalHeader& local = ctx.localHeader;
  const std::int64_t header =
      static_cast<std::int64_t>(zip::kLocalHeaderSize) + local.nameLength + local.extraLength;
  std::int64_t length;
  if (__builtin_add_overflow(header, isFolder ? 0 : std::max<std::int64_t>(ctx.memberBytesLeft, 0),
                             &length)) {
    length = INT64_MAX;
  }
  return length;
}

// An output name whose full path the system cannot take whole (it would cut
// it to a prefix, possibly outside the destination), or that lies more than
// kMaxOutputPathLevels deep, is refused before any call on it, as a file
// that cannot be created.
bool RefuseOverlongName(LoopState& st, const std::u16string& name) {
  const std::u16string* folder = st.outputFolder.empty() ? nullptr : &st.outputFolder;
  if (FitsOutputPathLimitsFrom(name, folder)) return false;
  SetLastSystemError(NameTooLongError());
  Errors().ReportCreateFailure(name);
  st.Raise(ResultCannotCreate);
  return true;
}

// The first existing folder on the way to `name` (relative to the
// destination) that is a link: a junction, symbolic link or mount point,
// which would lead the output elsewhere. With `itself`, `name` counts too (a
// folder entry). Stops at the first part that does not exist: this run makes
// the rest.
std::optional<std::u16string> LinkOnTheWay(LoopState& st, const std::u16string& name, bool itself) {
  const std::size_t end = itself ? name.size() + 1 : name.size();
  for (std::size_t i = 1; i < end; ++i) {
    if (i < name.size() && !IsPathSeparator(name[i])) continue;
    const std::u16string_view prefix(name.data(), i);
    auto known = st.plainFolders.lower_bound(prefix);
    if (known != st.plainFolders.end() && *known == prefix) continue;
    std::u16string folder(prefix);
    const std::uint32_t attributes = FileAttributesOf(folder);
    if (attributes == kInvalidFileAttributes) return std::nullopt;
    if (attributes & kAttributeReparsePoint) return folder;
    if (!(attributes & kAttributeDirectory)) return std::nullopt;  // a file in the way fails on its own
    st.plainFolders.emplace_hint(known, std::move(folder));
  }
  return std::nullopt;
}

// A name that leads through a link already in the destination (one this run
// did not make: it makes none) is refused before anything is written through
// it, as a file that cannot be created, with a line naming the link.
bool RefuseLinkedPath(LoopState& st, const std::u16string& name, bool isFolder) {
  const std::optional<std::u16string> link = LinkOnTheWay(st, name, isFolder);
  if (!link) return false;
  SetLastSystemError(0);  // the line below says why
  Errors().ReportCreateFailure(name);
  Errors().ReportMessage(MK_LINK_IN_DESTINATION, {}, FullPathName(*link));
  st.Raise(ResultCannotCreate);
  return true;
}

enum class ExistingFile { kAbsent, kEntryNewer, kEntryNotNewer };

ExistingFile CompareWithExisting(const ExtractionContext& ctx, const std::u16string& name) {
  DirEntryInfo info;
  if (!LookUpEntry(name, info)) return ExistingFile::kAbsent;
  return ctx.memberModified <= info.modified ? ExistingFile::kEntryNotNewer : ExistingFile::kEntryNewer;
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
      CreateFolderChain(name, true, options.journal);
      if (CreateFolder(name, setAttributes, attributes) != kFolderCreated) {
        Errors().ReportMessage(MK_CANNOT_CREATE_FOLDER, options.archiveName, name);
        Errors().ReportSystemError();
        return;
      }
    }
    if (options.journal) options.journal->RecordCreatedFolder(name);
    ++ctx.entriesCreated;
  }
  st.folderTimes.Record(name, options.setModifiedTime ? ctx.memberModified : 0,
                        options.setCreationTime ? ctx.memberCreated : 0,
                        options.setAccessTime ? ctx.memberAccessed : 0);
}

// Decides about an existing file. Returns kReplace (extract), kSkip or
// kCancelExtraction; sets `absent` when no file of the name exists.
int DecideExisting(ExtractionContext& ctx, std::u16string& name, bool& absent) {
  ExtractOptions& options = *ctx.options;
  const ExistingFile existing = CompareWithExisting(ctx, name);
  absent = existing == ExistingFile::kAbsent;
  if (absent) return options.freshenOnly ? kSkip : kReplace;
  if (options.overwriteMode == 2) return kSkip;
  if (existing == ExistingFile::kEntryNotNewer && (options.updateOnly || options.freshenOnly)) {
    return kSkip;
  }
  // Replace-all goes through ConfirmOverwrite too: it answers at once but still
  // removes a link standing in the file's place.
  const int answer = ConfirmOverwrite(ctx, name, ctx.memberSize, ctx.memberModified, 0);
  if (answer == kReplace) absent = false;
  return answer;
}

enum class PasswordStep { kExtract, kSkipEntry, kEndLoop };

// Obtains and checks the password of an encrypted member, reporting and
// counting what went wrong.
PasswordStep ObtainPassword(ExtractionContext& ctx, LoopState& st, const std::u16string& name) {
  ErrorTracker& errors = Errors();
  switch (CheckPassword(ctx)) {
    case PasswordCheck::kAccepted:
      return PasswordStep::kExtract;
    case PasswordCheck::kPromptCancelled:
      errors.ReportMessage(MK_COUNT_ONLY);
      st.passwordCancelled = true;
      st.stoppedByUser = true;
      st.endLoop = true;
      return PasswordStep::kEndLoop;
    case PasswordCheck::kInAdvanceWrong:
      ++st.wrongPasswordCount;
      errors.ReportMessage(MK_FILE_PASSWORD_WRONG, ctx.options->archiveName, name);
      return PasswordStep::kSkipEntry;
    case PasswordCheck::kHeaderTooShort:
      break;
  }
  errors.ReportMessage(MK_FILE_HEADER_CORRUPT, ctx.options->archiveName, name);
  st.Raise(ResultError);
  return PasswordStep::kSkipEntry;
}

// A file entry: the existing-file decision, the password, the member. False
// ends the block.
bool ExtractFile(ExtractionContext& ctx, LoopState& st, const EntryRecord& entry,
                 std::u16string name) {
  // A test writes nothing, so files already on disk do not matter to it.
  const bool testing = ctx.options->IsTest();
  // Where no rule needs to know of a missing file and no password is asked
  // before creating it, an exclusive creation is the existence check: only a
  // name that is there goes through the rules below.
  const bool createFirst = !testing && !ctx.options->freshenOnly && (entry.flags & kEntryEncrypted) == 0;
  if (createFirst && CreateNewOutputFile(ctx, name)) {
    ctx.memberEncrypted = false;
    ctx.outputAttributes = entry.attributes;
    st.Raise(ExtractMember(ctx, name, MemberOutput::kAlreadyCreated));
    return true;
  }
  bool absent = testing;
  const int decision = testing ? kReplace : DecideExisting(ctx, name, absent);
  if (decision == kCancelExtraction) {
    st.stop = true;
    st.stoppedByUser = true;
    return false;
  }
  if (decision != kReplace) return true;
  if (RefuseOverlongName(st, name) || RefuseLinkedPath(st, name, false)) return true;  // a new name from the prompt

  ctx.memberEncrypted = (entry.flags & kEntryEncrypted) != 0;
  if (ctx.memberEncrypted) {
    const PasswordStep step = ObtainPassword(ctx, st, name);
    if (step != PasswordStep::kExtract) {
      ctx.memberEncrypted = false;
      return step != PasswordStep::kEndLoop;
    }
  }
  ctx.outputAttributes = entry.attributes;
  const EngineResult r = ExtractMember(ctx, name, absent ? MemberOutput::kKnownAbsent : MemberOutput::kMayExist);
  ctx.memberEncrypted = false;
  st.Raise(r);
  return true;
}

}  // namespace

bool LocalEntry(ExtractionContext& ctx, LoopState& st, EntryRecord& entry) {
  const bool first = st.entriesSeen == 0;
  st.lastEntryIndex = st.entriesSeen++;
  ctx.currentEntry = &entry;
  ctx.currentName = entry.name;
  if (!ReadLocalRecord(ctx, st, entry, first)) return true;

  const OutputName output = NameOutput(entry);
  // Where the record was really read: the offset plus the adjustment in force
  // for it. Disk numbers only mean something in a split archive.
  const std::int64_t start = ctx.extraBytes + entry.localHeaderOffset;
  const std::uint32_t disk = ctx.multiVolume ? entry.diskNumber : 0;
  if (!st.overlaps.Check(start, LocalRecordLength(ctx, output.isFolder), disk)) {
    Errors().ReportMessage(MK_FILE_HEADER_CORRUPT, ctx.options->archiveName, output.name);
    st.Raise(ResultBadArchive);
    st.stop = true;
    return false;
  }
  if (!ctx.callbacks->OnEntryStatus(output.name, false)) return false;
  if (RefuseOverlongName(st, output.name)) return true;
  if (!ctx.options->IsTest() && RefuseLinkedPath(st, output.name, output.isFolder)) return true;
  if (output.isFolder) {
    if (ctx.options->IsTest()) ++ctx.entriesCreated;
    else ExtractFolder(ctx, st, entry, output.name);
    return true;
  }
  return ExtractFile(ctx, st, entry, output.name);
}

}  // namespace qrx
