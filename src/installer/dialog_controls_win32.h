// Small helpers for dialog controls and the folder picker.
#pragma once

#include <windows.h>

#include <string>

namespace qrx {

inline void EnableDlgItem(HWND window, int id, bool on) { EnableWindow(GetDlgItem(window, id), on); }
inline void ShowDlgItem(HWND window, int id, bool on) { ShowWindow(GetDlgItem(window, id), on ? SW_RESTORE : SW_HIDE); }

// A window's or control's text; empty when the control does not exist.
std::u16string GetWindowString(HWND window);
std::u16string GetDlgItemString(HWND window, int id);
void SetDlgItemString(HWND window, int id, const std::u16string& text);

// A message text by identifier, as a wide pointer for the Win32 calls.
const wchar_t* MessageTextW(UINT id);

// MessageBoxW owned by `owner`, with the language's reading flags; in the
// unattended mode (-sq) no box appears: its text goes to the run log and the
// box's default answer is returned (Cancel, No, else OK).
int ShowBoxOrLog(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style);

// The shell's folder picker; false when nothing was chosen.
bool BrowseForFolder(HWND owner, const std::u16string& title, std::u16string& path);

}  // namespace qrx
