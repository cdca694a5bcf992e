// The main dialog STARTDLG, where the whole installation happens: its dialog
// procedure, the one-message pump and the log writer that the engine, the
// error tracker and the prompts use while it runs.
#pragma once

#include <windows.h>

#include <string>

#include "installer/dialog_prologue_win32.h"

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

// EndDialog on STARTDLG. Once it has ended the dialog is never shown: the
// dialog manager of some systems shows a dialog after WM_INITDIALOG even when
// it was ended there (silent level 1 installs inside WM_INITDIALOG), which
// would flash the window on the screen and cost the run its mapping,
// painting and activation.
void EndStartDialog(HWND dialog, INT_PTR result);

// Handles at most one waiting window message, through the main dialog's
// keyboard handling when it exists; true when there was one. The entry line
// and progress bar of a running extraction are brought up to date first.
bool PumpOneMessage();

// Appends one line to the log (control 104); a bold line is dark red. The
// first line replaces the introduction.
void AppendLogText(bool bold, const std::u16string& text);

}  // namespace qrx
