// Output files and folders, folder times and existing-file decisions.
#include "engine/output_files.h"

#include "engine/engine_callbacks.h"
#include "engine/extract_options.h"
#include "engine/install_journal.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/file_attributes.h"
#include "foundation/file_time.h"
#include "foundation/look_up_entry.h"
#include "foundation/path_name.h"
#include "foundation/text_char_class.h"

namespace qrx {

bool CreateOutputFile(ExtractionContext& ctx, const std::u16string& name, bool knownAbsent) {
  DirEntryInfo info;
  const bool existed = !knownAbsent && LookUpEntry(name, info);
  if (existed && (info.attributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem))) {
    SetAttributes(name, 0);
  }
  auto file = std::make_unique<DiskFile>();
  if (!file->Create(name, kCreateWriteOnly | kCreateShareRead)) return false;
  ctx.outputFile = std::move(file);
  ctx.outputName = name;
  if (InstallJournal* journal = ctx.options ? ctx.options->journal : nullptr) {
    if (existed) journal->RecordReplacedFile(name);
    else journal->RecordCreatedFile(name);
  }
  return true;
}

bool CreateNewOutputFile(ExtractionContext& ctx, const std::u16string& name) {
  InstallJournal* journal = ctx.options ? ctx.options->journal : nullptr;
  auto file = std::make_unique<DiskFile>();
  CreateNewResult created = file->CreateNew(name, kCreateWriteOnly | kCreateShareRead);
  if (created == CreateNewResult::kPathNotFound) {
    CreateFolderChain(name, true, journal);
    created = file->CreateNew(name, kCreateWriteOnly | kCreateShareRead);
  }
  if (created != CreateNewResult::kCreated) return false;
  ctx.outputFile = std::move(file);
  ctx.outputName = name;
  if (journal) journal->RecordCreatedFile(name);
  return true;
}

void CloseOutputFile(ExtractionContext& ctx) {
  const ExtractOptions& options = *ctx.options;
  const std::uint32_t attributes = ctx.outputAttributes & (options.dropArchiveAttribute ? 0x5Fu : 0x7Fu);
  bool attributesDone = options.noAttributes;
  if (ctx.outputFile) {
    ctx.outputFile->SetFileTimes(options.setModifiedTime ? ctx.memberModified : 0,
                                 options.setCreationTime ? ctx.memberCreated : 0,
                                 options.setAccessTime ? ctx.memberAccessed : 0);
    // Through the handle the name need not be looked up again.
    if (!attributesDone) attributesDone = ctx.outputFile->SetAttributesWhileOpen(attributes);
    ctx.outputFile->Close();
    ctx.outputFile.reset();
  }
  if (!attributesDone) SetAttributes(ctx.outputName, attributes);
}

bool CreateFolderChain(const std::u16string& path, bool parentsOnly, InstallJournal* journal) {
  int last = kFolderFailed;
  auto create = [&](const std::u16string& folder) {
    last = CreateFolder(folder, true, 0);
    if (last == kFolderCreated && journal) journal->RecordCreatedFolder(folder);
  };
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!IsPathSeparator(path[i])) continue;
    if (i == 2 && path[1] == u':') continue;  // a drive root
    create(path.substr(0, i));
  }
  if (!parentsOnly && !path.empty() && !IsPathSeparator(path.back())) create(path);
  return last == kFolderCreated;
}

void FolderTimes::Record(const std::u16string& name, std::uint64_t modified, std::uint64_t created,
                         std::uint64_t accessed) {
  if (total_ > kLimit) return;
  records_.push_back({name, modified, created, accessed});
  total_ += name.size() + 56;
}

void FolderTimes::Apply() {
  if (records_.empty()) return;
  Errors().YieldToUser();
  for (const Entry& e : records_) SetPathTimes(e.name, e.modified, e.created, e.accessed);
}

int ConfirmOverwrite(ExtractionContext& ctx, std::u16string& name, std::int64_t size,
                     std::uint64_t modified, int flag) {
  // A rename to a name that exists asks again for that name. The rounds are
  // bounded so that a prompt that keeps answering with existing names ends in
  // a skip instead of asking forever.
  constexpr int kMaxRenameRounds = 64;
  ExtractOptions& options = *ctx.options;
  for (int round = 0; round < kMaxRenameRounds; ++round) {
    if (options.overwriteMode == 2) return kSkip;
    int answer = kReplace;
    std::u16string asked = name;
    if (!options.neverAsk && options.overwriteMode != 1) {
      answer = ctx.callbacks->OnOverwritePrompt(asked, size, modified, flag);
    }
    switch (answer) {
      case kReplace:
      case kReplaceAll: {
        SetAttributes(name, 0);
        DirEntryInfo info;
        // Replacing a link must not write through it to its target.
        if (LookUpEntry(name, info) && info.is_reparse_point) {
          if (!DeleteOutputFile(name) && info.is_directory) RemoveFolder(name);
        }
        if (answer == kReplaceAll) options.overwriteMode = 1;
        return kReplace;
      }
      case kSkipAll:
        options.overwriteMode = 2;
        return kSkip;
      case kRename: {
        name = RenamedOutputName(name, asked);
        DirEntryInfo info;
        if (!LookUpEntry(name, info)) return kReplace;
        break;  // the new name exists too: ask again for it
      }
      case kSkip:
      case kCancelExtraction:
        return answer;
      default:
        // A prompt that could not be shown (-1) or any other answer never
        // replaces: the existing file is kept.
        return kSkip;
    }
  }
  return kSkip;
}

std::u16string RenamedOutputName(const std::u16string& name, const std::u16string& newName) {
  if (newName.find_first_of(u"\\/") != std::u16string::npos || HasDriveLetter(newName)) return newName;
  const std::size_t cut = name.find_last_of(u"\\/");
  return cut == std::u16string::npos ? newName : name.substr(0, cut + 1) + newName;
}

std::uint64_t DosTimeToTime(std::uint32_t value) {
  const int second = static_cast<int>(value & 0x1F) * 2;
  const int minute = static_cast<int>((value >> 5) & 0x3F);
  const int hour = static_cast<int>((value >> 11) & 0x1F);
  const int day = static_cast<int>((value >> 16) & 0x1F);
  const int month = static_cast<int>((value >> 21) & 0x0F);
  const int year = static_cast<int>(value >> 25) + 1980;
  return LocalTimeToFileTime(year, month, day, hour, minute, second);  // already engine time
}

}  // namespace qrx
