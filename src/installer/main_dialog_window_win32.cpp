// The pump and the log of the running main dialog.
#include "installer/main_dialog_window_win32.h"

#include <windows.h>
#include <richedit.h>

#include "installer/dialog_controls_win32.h"
#include "installer/extraction_display_win32.h"
#include "installer/html_viewer.h"
#include "installer/run_log.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

constexpr COLORREF kErrorColour = 0x0000A0;  // red 160, green 0, blue 0
constexpr LPARAM kCaretToEnd = 100000000;

HtmlViewer* g_introViewer = nullptr;
// The destination box of a run without the window.
std::u16string g_windowlessDestination;

}  // namespace

HWND MainDialogWindow() { return static_cast<HWND>(Session().main_window); }

void SetLogIntroViewer(HtmlViewer* viewer) { g_introViewer = viewer; }

std::u16string DestinationBoxText(HWND dialog) {
  return dialog ? GetDlgItemString(dialog, IDC_DESTEDIT) : g_windowlessDestination;
}

void SetDestinationBoxText(HWND dialog, const std::u16string& text) {
  if (!dialog) {
    g_windowlessDestination = text;
    return;
  }
  SetDlgItemString(dialog, IDC_DESTEDIT, text);
}

bool PumpOneMessage() {
  MainExtractionDisplay().ShowPending();
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (!GetMessageW(&message, nullptr, 0, 0)) {
    PostQuitMessage(static_cast<int>(message.wParam));  // keep WM_QUIT for the loop that owns it
    return true;
  }
  HWND dialog = MainDialogWindow();
  if (dialog && IsDialogMessageW(dialog, &message)) return true;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

void AppendLogText(bool bold, const std::u16string& text) {
  WriteRunLog(text);
  PumpOneMessage();
  SfxSession& session = Session();
  HWND dialog = MainDialogWindow();
  if (!dialog) return;
  HWND log = GetDlgItem(dialog, IDC_INFOTEXT);
  if (!session.log_started) {
    DestroyViewerWindow(g_introViewer);
    ShowWindow(log, SW_SHOW);
    SetWindowTextW(log, L"");
    session.log_started = true;
  }
  SendMessageW(log, EM_SETSEL, kCaretToEnd, kCaretToEnd);
  CHARFORMATW format{};
  format.cbSize = sizeof(format);
  static_assert(sizeof(CHARFORMATW) == 92, "the rich edit expects the 92-byte CHARFORMATW");
  SendMessageW(log, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  format.dwMask = CFM_BOLD;
  if (bold) {
    format.dwMask = CFM_BOLD | CFM_COLOR;
    format.dwEffects = (format.dwEffects | CFE_BOLD) & ~CFE_AUTOCOLOR;
    format.crTextColor = kErrorColour;
  }
  SendMessageW(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(log, EM_SETSEL, kCaretToEnd, kCaretToEnd);
  if (bold) {
    format.dwEffects = (format.dwEffects & ~CFE_BOLD) | CFE_AUTOCOLOR;
    SendMessageW(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  }
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r\n"));
}

}  // namespace qrx
