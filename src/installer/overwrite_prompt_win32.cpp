// REPLACEFILEDLG and RENAMEDLG, owned by the main dialog, behind the
// portable overwrite decision.
#include <windows.h>
#include <shellapi.h>

#include "engine/engine_callbacks.h"
#include "foundation/text_win32_cast.h"
#include "installer/dialog_controls_win32.h"
#include "installer/overwrite_prompt.h"
#include "installer/replace_dialog_texts.h"
#include "installer/dialog_prologue_win32.h"
#include "installer/main_dialog_window_win32.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// REPLACEFILEDLG ends with its answer plus this offset: DialogBoxParamW also
// returns 0 (the answer Yes) when it fails for a bad owner window, and a
// failure must never read as Yes.
constexpr INT_PTR kAnswerOffset = 100;

// What REPLACEFILEDLG is opened with. The shell icon it shows belongs to the
// caller, which destroys it once the dialog has ended.
struct ReplaceQuestion {
  const std::u16string* name;
  std::uint64_t newSize;
  std::uint64_t newTime;
  HICON icon = nullptr;
};

// ---- REPLACEFILEDLG ------------------------------------------------------

void SetIcon(HWND dialog, int id, HICON icon) { SendDlgItemMessageW(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0); }

void OnReplaceInitDialog(HWND dialog, ReplaceQuestion& question) {
  SetFocus(GetDlgItem(dialog, IDC_OWRYES));
  const ReplaceDialogTexts texts = BuildReplaceDialogTexts(*question.name, question.newSize, question.newTime);
  SetDlgItemString(dialog, IDC_OWRFILENAME, texts.name);
  SHFILEINFOW info{};
  if (SHGetFileInfoW(AsWide(texts.name.c_str()), 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) {
    question.icon = info.hIcon;
    SetIcon(dialog, IDC_OWRFILEICON, question.icon);
  }
  if (!texts.existingFound) return;
  SetDlgItemString(dialog, IDC_OWRFILETIME, texts.existingTime);
  if (!texts.existingSize.empty()) SetDlgItemString(dialog, IDC_OWRFILESIZE, texts.existingSize);
  if (question.icon) SetIcon(dialog, IDC_OWRNEWICON, question.icon);
  SetDlgItemString(dialog, IDC_OWRNEWTIME, texts.newTime);
  if (!texts.newSize.empty()) SetDlgItemString(dialog, IDC_OWRNEWSIZE, texts.newSize);
}

// The result of each button; -1 for a command that is not a button's.
int ReplaceAnswerOf(int command) {
  switch (command) {
    case IDC_OWRYES: return kReplace;
    case IDC_OWRALL: return kReplaceAll;
    case IDC_OWRRENAME: return kRename;
    case IDC_OWRNO: return kSkip;
    case IDC_OWRNOALL: return kSkipAll;
    case IDC_OWRCANCEL:
    case IDCANCEL:  // Esc and the close box
      return kCancelExtraction;
  }
  return -1;
}

bool OnReplaceCommand(HWND dialog, int command) {
  const int answer = ReplaceAnswerOf(command);
  if (answer < 0) return false;
  // The icon goes back to its owner, which destroys it; no control keeps it.
  SetIcon(dialog, IDC_OWRFILEICON, nullptr);
  SetIcon(dialog, IDC_OWRNEWICON, nullptr);
  EndDialog(dialog, answer + kAnswerOffset);
  return true;
}

INT_PTR CALLBACK ReplaceFileDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing may be thrown into the dialog manager.
  try {
    DialogPrologue(dialog, message, L"REPLACEFILEDLG");
    switch (message) {
      case WM_INITDIALOG:
        OnReplaceInitDialog(dialog, *reinterpret_cast<ReplaceQuestion*>(lParam));
        return FALSE;  // the focus is set
      case WM_COMMAND:
        return OnReplaceCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
    }
  } catch (...) {
  }
  return FALSE;
}

// ---- RENAMEDLG -----------------------------------------------------------

// The name string the dialog was opened with is kept in the dialog's own slot.
void OnRenameInitDialog(HWND dialog, std::u16string* name) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(name));
  SetDlgItemString(dialog, IDC_RENAMEOLD, *name);
  SetDlgItemString(dialog, IDC_RENAMENEW, *name);
}

bool OnRenameCommand(HWND dialog, int command) {
  if (command == IDOK) {
    auto* name = reinterpret_cast<std::u16string*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (name) *name = GetDlgItemString(dialog, IDC_RENAMENEW);
    EndDialog(dialog, 1);
    return true;
  }
  if (command == IDCANCEL) {
    EndDialog(dialog, 0);
    return true;
  }
  return false;
}

INT_PTR CALLBACK RenameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    DialogPrologue(dialog, message, L"RENAMEDLG");
    switch (message) {
      case WM_INITDIALOG:
        OnRenameInitDialog(dialog, reinterpret_cast<std::u16string*>(lParam));
        return TRUE;
      case WM_COMMAND:
        return OnRenameCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
    }
  } catch (...) {
  }
  return FALSE;
}

// ---- The dialogs behind the decision -------------------------------------

class MainDialogOverwriteDialogs final : public OverwriteDialogs {
 public:
  int AskReplace(const std::u16string& name, std::uint64_t newSize, std::uint64_t newTime) override {
    ReplaceQuestion question{&name, newSize, newTime};
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), L"REPLACEFILEDLG", Owner(), ReplaceFileDlgProc,
                                           reinterpret_cast<LPARAM>(&question));
    if (question.icon) DestroyIcon(question.icon);
    return answer >= kAnswerOffset ? static_cast<int>(answer - kAnswerOffset) : -1;
  }

  void ExplainRefusedRename() override {
    ShowBoxOrLog(Owner(), LoadMessageText(IDS_RENAMEOUTSIDE), LoadMessageText(IDS_WARNING), MB_ICONWARNING);
  }

  int AskRename(std::u16string& name) override {
    return static_cast<int>(DialogBoxParamW(GetModuleHandleW(nullptr), L"RENAMEDLG", Owner(), RenameDlgProc,
                                            reinterpret_cast<LPARAM>(&name)));
  }

 private:
  static HWND Owner() { return MainDialogWindow(); }
};

}  // namespace

int OnOverwritePrompt(std::u16string& name, std::int64_t newSize, std::uint64_t newTime) {
  MainDialogOverwriteDialogs dialogs;
  return AnswerOverwritePrompt(Session(), dialogs, name, newSize < 0 ? 0 : static_cast<std::uint64_t>(newSize),
                               newTime);
}

}  // namespace qrx
