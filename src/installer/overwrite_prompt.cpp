// The overwrite decision: the script's presets, the replace question and the
// rename loop.
#include "installer/overwrite_prompt.h"

#include "engine/engine_callbacks.h"
#include "engine/output_files.h"
#include "foundation/path_safe.h"
#include "foundation/text_char_class.h"
#include "session/sfx_session.h"

namespace qrx {

namespace {

// Windows drops trailing dots and spaces from a name's last component; when
// nothing is left («.», «x\. », «»), the name is that of a folder.
bool HasFileNamePart(const std::u16string& name) {
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == u'.' || name[end - 1] == u' ')) --end;
  return end > 0 && !IsPathSeparator(name[end - 1]);
}

// RENAMEDLG until it gives a usable name (true, the name in `typed`) or is
// cancelled (false). A failed dialog counts as confirmed with the name
// unchanged; the engine then asks again for that existing name, a bounded
// number of times.
bool AskUsableRename(OverwriteDialogs& dialogs, const std::u16string& name, std::u16string& typed) {
  typed = name;
  for (;;) {
    const int result = dialogs.AskRename(typed);
    if (result == 0) return false;
    if (result < 0) {
      typed = name;
      return true;
    }
    if (IsUsableRename(name, typed)) return true;
    dialogs.ExplainRefusedRename();
  }
}

}  // namespace

bool IsUsableRename(const std::u16string& name, const std::u16string& newName) {
  const std::u16string renamed = RenamedOutputName(name, newName);
  if (!HasFileNamePart(renamed)) return false;
  // The engine makes every archive name safe the same way; a name it would
  // change (a drive, a leading separator, a parent reference, a device) would
  // not be written where the user asked.
  return SafeOutputName(renamed) == renamed;
}

int AnswerOverwritePrompt(SfxSession& session, OverwriteDialogs& dialogs, std::u16string& name,
                          std::uint64_t newSize, std::uint64_t newTime) {
  if (session.overwrite_all) return kReplace;
  if (session.skip_all) return kSkip;
  // Nobody answers in the unattended mode: existing files are replaced.
  if (session.unattended) return kReplace;
  int answer;
  for (;;) {
    answer = dialogs.AskReplace(name, newSize, newTime);
    if (answer != kRename) break;
    std::u16string typed;
    if (AskUsableRename(dialogs, name, typed)) {
      name = typed;
      break;
    }
  }
  if (answer != kReplace && answer != kReplaceAll) session.overwrite_prompt_answered = true;
  if (answer == kCancelExtraction) session.overwrite_prompt_cancelled = true;
  return answer;
}

}  // namespace qrx
