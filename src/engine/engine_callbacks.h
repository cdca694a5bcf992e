// The engine's boundary with the user interface. The engine never shows
// anything itself: it calls these operations, which the main dialog implements
// (and tests and the command-line harness implement too). All of them run on
// the one user-interface thread, from inside the engine run.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

class ProtectedPassword;

// Answers of OnOverwritePrompt (shared with the overwrite prompt dialogs).
enum ReplaceAnswer : int {
  kReplace = 0,
  kSkip = 1,
  kReplaceAll = 2,
  kSkipAll = 3,
  kRename = 4,
  kCancelExtraction = 6,
};

class EngineCallbacks {
 public:
  virtual ~EngineCallbacks() = default;

  // Status line for an archive or volume: command letter 'X' (extracting) and
  // the archive or volume name.
  virtual void OnArchiveStatus(char16_t command, const std::u16string& archiveName) = 0;
  // Status line for an entry; `skipping` is always false here. Returns false
  // when the user has cancelled.
  virtual bool OnEntryStatus(const std::u16string& entryName, bool skipping) = 0;
  // Progress in bytes over all volumes; position may exceed total.
  virtual void OnProgress(std::int64_t position, std::int64_t total) = 0;
  // Processes one pending window message.
  virtual void OnPumpMessages() = 0;
  // Whether the user has asked to cancel.
  virtual bool IsCancelRequested() = 0;
  // Asks whether the existing file `name` is replaced by a member of `size`
  // bytes modified at `modified` (engine time). Returns a ReplaceAnswer; for
  // kRename the new name is returned in `name`. `flag` is 0.
  virtual int OnOverwritePrompt(std::u16string& name, std::int64_t size, std::uint64_t modified,
                                int flag) = 0;
  // Asks for a password (kind 1: a file's password) and stores it in `store`.
  // Returns false when none was given (the prompt was cancelled).
  virtual bool OnPasswordNeeded(int kind, const std::u16string& entryName,
                                ProtectedPassword& store) = 0;
};

// Callbacks for a run nobody watches: no status, no progress, nothing to
// pump, never cancelled, an existing file is kept (kSkip) and no password is
// given. Tests, fuzz targets and tools derive from it and override only what
// they answer otherwise.
class QuietEngineCallbacks : public EngineCallbacks {
 public:
  void OnArchiveStatus(char16_t, const std::u16string&) override {}
  bool OnEntryStatus(const std::u16string&, bool) override { return true; }
  void OnProgress(std::int64_t, std::int64_t) override {}
  void OnPumpMessages() override {}
  bool IsCancelRequested() override { return false; }
  int OnOverwritePrompt(std::u16string&, std::int64_t, std::uint64_t, int) override { return kSkip; }
  bool OnPasswordNeeded(int, const std::u16string&, ProtectedPassword&) override { return false; }
};

}  // namespace qrx
