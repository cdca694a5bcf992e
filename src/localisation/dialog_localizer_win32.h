// Dialogs and message boxes under the language block: a dialog's texts, title
// and size from the block's entries for it, the right-to-left layout, and the
// reading-order flags of message boxes.
#pragma once

#include <windows.h>

#include <string_view>

namespace qrx {

// Called at WM_INITDIALOG with the template's name ("STARTDLG"). Sets each
// control the block has a text for, the title (CAPTION), and applies the
// SIZE entry to the dialog and its children. A dialog that is a page inside
// another window (isChildPage) keeps its title and its own size; its children
// are still scaled.
void LocalizeDialog(HWND window, std::string_view dialogName, bool isChildPage);

// Called at WM_SETFONT, before the dialog's controls exist: a right-to-left
// block mirrors the window, and the controls created in it after this.
void ApplyLayoutDirection(HWND window);

// MB_RTLREADING | MB_RIGHT for a right-to-left block, else 0: added to every
// message box's style.
UINT MessageBoxReadingFlags();

}  // namespace qrx
