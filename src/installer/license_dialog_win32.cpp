// LICENSEDLG: the script's license text in a viewer, with Accept and Decline.
#include "installer/license_dialog.h"

#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <string>

#include "foundation/text_win32_cast.h"
#include "installer/html_viewer.h"
#include "installer/side_picture_win32.h"
#include "installer/dialog_prologue_win32.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

constexpr std::size_t kLicenseTextLimit = 65536;

// The box takes at least the usual 65536 characters and never cuts a longer
// license: its plain rendering is at most twice as long as the text (a
// numbered list item can take more units than its tag).
LPARAM LicenseTextLimit(const std::u16string& text) {
  return static_cast<LPARAM>(std::max(kLicenseTextLimit, 2 * text.size() + 16));
}

// The WM_INITDIALOG parameter is the HtmlViewer the text is shown in.
INT_PTR CALLBACK LicenseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    DialogPrologue(dialog, message, L"LICENSEDLG");
    SfxSession& session = Session();
    switch (message) {
      case WM_INITDIALOG: {
        if (session.app_icon) SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(session.app_icon));
        AttachSideBitmap(dialog, IDC_LICENSE_PICTURE);
        if (!session.license_title.empty()) SetWindowTextW(dialog, AsWide(session.license_title.c_str()));
        SendDlgItemMessageW(dialog, IDC_LICENSE_TEXT, EM_EXLIMITTEXT, 0, LicenseTextLimit(session.license_text));
        SendDlgItemMessageW(dialog, IDC_LICENSE_TEXT, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
        SetForegroundWindow(dialog);
        HtmlViewer* viewer = reinterpret_cast<HtmlViewer*>(lParam);
        ShowTextInViewer(viewer, GetModuleHandleW(nullptr), GetDlgItem(dialog, IDC_LICENSE_TEXT), session.license_text,
                         nullptr, false);
        // Focus on Accept, so that the text is not shown selected.
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
      }
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
          return TRUE;
        }
        return FALSE;
      case WM_DESTROY:
        ReleaseSideBitmap(dialog, IDC_LICENSE_PICTURE);
        return FALSE;
    }
  } catch (...) {
  }
  return FALSE;
}

}  // namespace

int ShowLicense(HtmlViewer* viewer) {
  INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), L"LICENSEDLG", nullptr, LicenseDlgProc,
                                   reinterpret_cast<LPARAM>(viewer));
  // With no owner window to be invalid, a failure gives -1, not 0, so it counts as Accept.
  return answer == 0 ? 0 : 1;
}

}  // namespace qrx
