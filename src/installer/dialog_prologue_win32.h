// The one call every dialog procedure of the module makes first, for every
// message: it mirrors the dialog for a right-to-left language block
// (WM_SETFONT, before the controls exist), and at WM_INITDIALOG relabels and
// resizes it from the block, keeps it inside the work area of its monitor
// and rescales its own pictures for the screen's DPI. It never consumes a
// message.
#pragma once

#include <windows.h>

namespace qrx {

// `templateName` is the dialog's resource name, e.g. L"STARTDLG".
void DialogPrologue(HWND window, UINT message, const wchar_t* templateName);

}  // namespace qrx
