// The main dialog STARTDLG, where the whole installation happens: its dialog
// procedure and its end. What its helpers use while it runs (its window, the
// pump, the log) is main_dialog_window_win32.h.
#pragma once

#include <windows.h>

namespace qrx {

class HtmlViewer;
class InstallerServices;

// What STARTDLG works with, owned by RunInstaller for as long as the dialog
// runs: the start-up services and the viewers of the introduction and the
// license (either viewer may be null: the placeholder then shows the text).
struct StartDialogContext {
  InstallerServices& services;
  HtmlViewer* intro_viewer;
  HtmlViewer* license_viewer;
};

// The dialog procedure of STARTDLG; the WM_INITDIALOG parameter points to the
// StartDialogContext.
INT_PTR CALLBACK StartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// STARTDLG's steps for a run that shows no window at all (RunsWithoutWindow):
// everything WM_INITDIALOG and the silent level's OK do, with a null dialog.
void RunStartDialogWithoutWindow(const StartDialogContext& context);

// EndDialog on STARTDLG. Once it has ended the dialog is never shown: the
// dialog manager of some systems shows a dialog after WM_INITDIALOG even when
// it was ended there (silent level 1 installs inside WM_INITDIALOG), which
// would flash the window on the screen and cost the run its mapping,
// painting and activation.
void EndStartDialog(HWND dialog, INT_PTR result);

}  // namespace qrx
