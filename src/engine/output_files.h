// The file-system side of extraction: output files, folder chains, folder
// times applied at the end, the decision about existing files, and DOS times.
// The single-name operations (attributes, deletion, one folder, path times)
// come from foundation/file_attributes.h and foundation/file_time.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/extraction_context.h"

namespace qrx {

class InstallJournal;
struct ExtractOptions;

// Creates ctx.outputFile for writing (others may read). An existing read-only,
// hidden or system file loses those attributes first (`knownAbsent` skips that
// lookup when the caller has just found no such name). Reports nothing; on
// failure ctx.outputFile stays empty. The options' journal learns whether the
// file was created or replaced.
bool CreateOutputFile(ExtractionContext& ctx, const std::u16string& name, bool knownAbsent = false);
// Creates ctx.outputFile for writing only when no entry of `name` exists,
// making its missing folders first when one on the way is missing (they go to
// the journal, and so does the file). False when the name exists, the
// platform has no such call or the creation failed: no file was made, and the
// existence rules and CreateOutputFile take over as without this call.
bool CreateNewOutputFile(ExtractionContext& ctx, const std::u16string& name);
// Applies the member times chosen by the options, closes ctx.outputFile and,
// unless noAttributes, sets ctx.outputAttributes (masked by 0x7F, or 0x5F
// without the archive bit), through the open file where the platform can.
void CloseOutputFile(ExtractionContext& ctx);

// Creates every parent folder of `path` (and `path` itself unless
// parentsOnly or it ends in a separator); a drive root is never created.
// Each folder it creates goes to `journal` when there is one. Returns whether
// the last folder tried was created.
bool CreateFolderChain(const std::u16string& path, bool parentsOnly, InstallJournal* journal = nullptr);

// Folders get their times only after all files are written, since writing a
// file into a folder changes the folder's modification time.
class FolderTimes {
 public:
  static constexpr std::uint64_t kLimit = 99999999;  // running total of name length + 56 per record
  void Record(const std::u16string& name, std::uint64_t modified, std::uint64_t created,
              std::uint64_t accessed);
  // Runs YieldToUser first (which ends the run when cancelled), then sets the
  // times in the order recorded.
  void Apply();
  std::size_t Count() const { return records_.size(); }

 private:
  struct Entry {
    std::u16string name;
    std::uint64_t modified, created, accessed;
  };
  std::vector<Entry> records_;
  std::uint64_t total_ = 0;
};

// Decides about an existing output file. Returns 0 (extract, possibly under
// a new name now in `name`), 1 (skip) or 6 (cancel the extraction). Before a
// replace, the existing file loses its attributes and a link in its place is
// deleted, so that the new file is never written through it.
// The prompt's answers other than replace, replace all, skip all, rename and
// cancel, a failed prompt's -1 among them, skip the file.
int ConfirmOverwrite(ExtractionContext& ctx, std::u16string& name, std::int64_t size,
                     std::uint64_t modified, int flag);

// The output name after a rename of `name` to `newName`: a new name with a
// slash, a backslash or a drive prefix replaces the whole name; otherwise it
// replaces the file-name part and the folder is kept.
std::u16string RenamedOutputName(const std::u16string& name, const std::u16string& newName);

// DOS date (high 16 bits) and time (low 16 bits), local time, to an engine
// time (UTC); 0 when the fields are no valid date.
std::uint64_t DosTimeToTime(std::uint32_t dosDateTime);

}  // namespace qrx
