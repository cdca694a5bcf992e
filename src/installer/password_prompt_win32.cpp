// GETPASSWORD1 with the password memory.
#include "installer/password_prompt.h"

#include <windows.h>

#include "foundation/protected_password.h"
#include "foundation/text_win32_cast.h"
#include "foundation/wipe.h"
#include "installer/dialog_prologue_win32.h"
#include "installer/main_dialog_window_win32.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Answers a request for an archive password from the session's memory or from a modal dialog.
// OnPasswordNeeded tries archive_password first and opens the dialog only if that is not set and
// the run is attended. The dialog procedure hands the typed text back through entered_password,
// which is then copied to the caller and from there into archive_password for later files.
// ForgetPassword clears that memory.
constexpr int kPasswordUnits = 512;

// The text passes through a plain stack buffer, so it must be wiped before the function returns.
void CopyPassword(const ProtectedPassword& from, ProtectedPassword& to) {
  char16_t plain[ProtectedPassword::kUnits];
  from.Get(plain, ProtectedPassword::kUnits);
  to.Clear();
  to.Set(plain);
  WipeBytes(plain, sizeof(plain));
}

INT_PTR CALLBACK PasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    DialogPrologue(dialog, message, L"GETPASSWORD1");
    switch (message) {
      case WM_INITDIALOG:
        SetDlgItemTextW(dialog, IDC_PASSWORD_FILE, reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
          wchar_t typed[kPasswordUnits] = {};
          GetDlgItemTextW(dialog, IDC_PASSWORD_EDIT, typed, kPasswordUnits);
          // DialogBoxParamW returns just a number, so the text travels through the session and
          // must be stored before EndDialog.
          Session().entered_password.Clear();
          Session().entered_password.Set(AsU16(typed));
          WipeBytes(typed, sizeof(typed));
          EndDialog(dialog, 1);
          return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, 0);
          return TRUE;
        }
        return FALSE;
    }
  } catch (...) {
  }
  return FALSE;
}

}  // namespace

bool OnPasswordNeeded(int kind, const std::u16string& fileName, ProtectedPassword& password) {
  SfxSession& session = Session();
  if (session.archive_password.IsSet()) {
    CopyPassword(session.archive_password, password);
    return true;
  }
  // The unattended run asks nobody (the engine then never asks either).
  if (session.unattended) {
    password.Clear();
    return false;
  }
  HWND owner = MainDialogWindow();
  if (kind == 2 && owner && !IsWindowVisible(owner)) owner = nullptr;
  INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), L"GETPASSWORD1", owner, PasswordDlgProc,
                                   reinterpret_cast<LPARAM>(fileName.c_str()));
  bool given = answer != 0;  // -1 (no dialog) counts as OK
  if (given) {
    CopyPassword(session.entered_password, password);
  } else {
    password.Clear();
    session.cancelled = true;
  }
  if (password.IsSet()) CopyPassword(password, session.archive_password);
  return given;
}

}  // namespace qrx
