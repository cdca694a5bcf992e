// The install journal: what one installation run changed on disk, in the
// order it happened. The engine's output step records every folder and file it
// creates and every existing file it replaces (ExtractOptions::journal); the
// caller owns the journal and keeps it after the run.
//
// Two users read it:
//   - a run that ends cancelled or with an error removes what it created
//     (RollBackJournal below): never a file or folder that existed before,
//     never a file it replaced (a replaced file is not restored);
//   - an uninstall record is made from it after a run that ended normally
//     (created entries are what an uninstall removes).
//
// Paths are kept whole: a relative output name is joined to the base folder,
// the folder the engine extracted into, when it is recorded, so the journal
// means the same after the current folder has changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrx {

enum class JournalAction : std::uint8_t {
  kCreatedFolder,  // the folder did not exist before this run
  kCreatedFile,    // the file did not exist before this run
  kReplacedFile,   // an existing file was overwritten (its old content is gone)
};

struct JournalEntry {
  JournalAction action;
  std::u16string path;  // full path
};

class InstallJournal {
 public:
  // The folder relative names are taken from; set by the engine at the start
  // of its output (its current folder).
  void SetBaseFolder(std::u16string folder) { base_ = std::move(folder); }
  const std::u16string& BaseFolder() const { return base_; }

  void RecordCreatedFolder(const std::u16string& name) { Add(JournalAction::kCreatedFolder, name); }
  void RecordCreatedFile(const std::u16string& name) { Add(JournalAction::kCreatedFile, name); }
  void RecordReplacedFile(const std::u16string& name) { Add(JournalAction::kReplacedFile, name); }

  // In the order recorded.
  const std::vector<JournalEntry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  std::size_t Count(JournalAction action) const;
  void Clear() { entries_.clear(); }

  // `name` as the journal keeps it: unchanged when it is a full path or
  // begins with a separator, otherwise joined to the base folder.
  std::u16string FullPath(const std::u16string& name) const;

 private:
  void Add(JournalAction action, const std::u16string& name) { entries_.push_back({action, FullPath(name)}); }

  std::u16string base_;
  std::vector<JournalEntry> entries_;
};

struct RollBackResult {
  std::size_t files_removed = 0;
  std::size_t folders_removed = 0;
  // What was created and could not be removed (a file in use, a folder that
  // something else has put files into), newest first.
  std::vector<std::u16string> left_behind;
};

// Removes what the journal says the run created, newest first: each created
// file (read-only or not), then each created folder when it is empty. Replaced
// files and anything not in the journal stay. A name that is already gone
// counts as removed; a folder that is not empty is left behind, since what is
// in it is not this run's.
RollBackResult RollBackJournal(const InstallJournal& journal);

}  // namespace qrx
