#include "installer/dialog_prologue_win32.h"

#include <string>

#include "installer/dialog_fit_win32.h"
#include "installer/side_picture_win32.h"
#include "localisation/dialog_localizer_win32.h"

namespace qrx {

void DialogPrologue(HWND window, UINT message, const wchar_t* templateName) {
  if (message == WM_SETFONT) {
    ApplyLayoutDirection(window);
  } else if (message == WM_INITDIALOG) {
    // Template names are ASCII, as the identifier table's names are.
    std::string name;
    for (const wchar_t* c = templateName; c && *c; ++c) name.push_back(static_cast<char>(*c));
    LocalizeDialog(window, name, false);
    FitDialogToWorkArea(window);
    ScaleDialogBitmaps(window);
  }
}

}  // namespace qrx
