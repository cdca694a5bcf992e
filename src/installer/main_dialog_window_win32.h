// The running main dialog as its helpers see it: which window it is, the
// one-message pump and the log writer that the engine's callbacks, the error
// tracker's sink and the prompts use while it runs. The dialog itself (its
// procedure and its steps) is start_dialog_win32.cpp.
#pragma once

#include <windows.h>

#include <string>

namespace qrx {

class HtmlViewer;

// The window of STARTDLG while it exists (Session().main_window), or null.
HWND MainDialogWindow();

// The text of the destination box (control 102) of `dialog`; without a
// window (the unattended run) the text the box would hold.
std::u16string DestinationBoxText(HWND dialog);
void SetDestinationBoxText(HWND dialog, const std::u16string& text);

// The viewer of the introduction, which the first log line takes the place
// of; STARTDLG sets it for as long as it runs (null: no viewer to remove).
void SetLogIntroViewer(HtmlViewer* viewer);

// Handles at most one waiting window message, through the main dialog's
// keyboard handling when it exists; true when there was one. The entry line
// and progress bar of a running extraction are brought up to date first.
bool PumpOneMessage();

// Appends one line to the run log and to the dialog's log (control 104); a
// bold line is dark red. The first line replaces the introduction.
void AppendLogText(bool bold, const std::u16string& text);

}  // namespace qrx
