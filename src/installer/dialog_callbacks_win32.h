// What the main dialog answers to the engine and the error tracker while an
// installation runs: status lines, progress, pumping, cancellation, the
// overwrite and password prompts and the error lines of the log.
#pragma once

#include "engine/engine_callbacks.h"
#include "foundation/message_sink.h"

namespace qrx {

// One for each engine run: the extraction display starts and ends with it.
class MainDialogCallbacks final : public EngineCallbacks {
 public:
  MainDialogCallbacks();
  ~MainDialogCallbacks() override;
  MainDialogCallbacks(const MainDialogCallbacks&) = delete;
  MainDialogCallbacks& operator=(const MainDialogCallbacks&) = delete;
  void OnArchiveStatus(char16_t command, const std::u16string& archiveName) override;
  bool OnEntryStatus(const std::u16string& entryName, bool skipping) override;
  void OnProgress(std::int64_t position, std::int64_t total) override;
  void OnPumpMessages() override;
  bool IsCancelRequested() override;
  int OnOverwritePrompt(std::u16string& name, std::int64_t size, std::uint64_t modified, int flag) override;
  bool OnPasswordNeeded(int kind, const std::u16string& entryName, ProtectedPassword& store) override;
};

// The error tracker's lines go to the log in bold, its boxes are owned by the
// main dialog.
class MainDialogSink final : public MessageSink {
 public:
  void AppendErrorLine(std::u16string_view line) override;
  void PumpOneMessage() override;
  int ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override;
};

}  // namespace qrx
