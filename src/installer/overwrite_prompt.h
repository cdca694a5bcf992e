// The question the engine asks before it writes over an existing file: the
// script's Overwrite answers in advance, otherwise REPLACEFILEDLG asks and,
// for Rename, RENAMEDLG takes the new name. The decision is portable and
// reaches the dialogs through OverwriteDialogs, so tests can answer them.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

struct SfxSession;

class OverwriteDialogs {
 public:
  virtual ~OverwriteDialogs() = default;
  // REPLACEFILEDLG for the existing file `name`: a ReplaceAnswer, or -1 when
  // the dialog could not be shown.
  virtual int AskReplace(const std::u16string& name, std::uint64_t newSize, std::uint64_t newTime) = 0;
  // RENAMEDLG: 1 when confirmed (the typed name is then in `name`), 0 when
  // cancelled, -1 when the dialog could not be shown (`name` unchanged).
  virtual int AskRename(std::u16string& name) = 0;
  // Says why a name typed into RENAMEDLG was refused, before it is asked again.
  virtual void ExplainRefusedRename() = 0;
};

// The answer for the existing output file `name` (a ReplaceAnswer of the
// engine; -1 when REPLACEFILEDLG failed, which the engine takes as a skip).
// Overwrite=1 answers replace and Overwrite=2 skip without asking; the
// unattended mode (-sq) replaces without asking unless Overwrite=2. A Rename
// puts the new name into `name`; a cancelled rename asks the same question
// again; a name that is empty, or would name the destination folder itself or
// anything outside it, is explained and RENAMEDLG asks again with what was
// typed. Every answer but replace and replace all is remembered in
// `overwrite_prompt_answered`, and Cancel also in `overwrite_prompt_cancelled`.
int AnswerOverwritePrompt(SfxSession& session, OverwriteDialogs& dialogs, std::u16string& name,
                          std::uint64_t newSize, std::uint64_t newTime);

// Whether renaming the output file `name` to the typed `newName` gives a name
// the engine writes as it stands: not empty, inside the destination folder and
// not the folder itself, no device.
bool IsUsableRename(const std::u16string& name, const std::u16string& newName);

// The engine's question, answered with REPLACEFILEDLG and RENAMEDLG owned by
// the main dialog (Windows).
int OnOverwritePrompt(std::u16string& name, std::int64_t newSize, std::uint64_t newTime);

}  // namespace qrx
