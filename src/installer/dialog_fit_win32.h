// Keeps a dialog inside the work area of its monitor (position and, where it
// is larger than the area, size with its controls) and every control inside
// the dialog's client area.
#pragma once

#include <windows.h>

namespace qrx {

// For WM_INITDIALOG, after the dialog has been relabelled and resized and
// before it is shown.
void FitDialogToWorkArea(HWND dialog);

}  // namespace qrx
