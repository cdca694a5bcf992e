// The box is widened from a hook on this thread's window events, between its
// layout and its first appearance on the screen.
#include "foundation/message_box_win32.h"

namespace qrx {
namespace {

constexpr int kTextFieldId = 0xFFFF;  // the box's text (a static control)
constexpr ATOM kDialogClassAtom = 0x8002;  // #32770, the class of every box and dialog

// The box being shown; one at a time (a box opened while another is being
// laid out is shown as the system makes it).
HHOOK g_hook = nullptr;
HWND g_box = nullptr;

void WidenTextField(HWND box) {
  HWND text = GetDlgItem(box, kTextFieldId);
  if (!text) return;
  const int extra = 2 * GetSystemMetrics(SM_CXBORDER) + 1;
  RECT field{}, client{};
  GetWindowRect(text, &field);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&field), 2);
  GetClientRect(box, &client);
  const int overflow = field.right + extra - client.right;
  if (overflow > 0) {
    RECT outer{};
    GetWindowRect(box, &outer);
    SetWindowPos(box, nullptr, 0, 0, outer.right - outer.left + overflow, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(text, nullptr, 0, 0, field.right - field.left + extra, field.bottom - field.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK BoxEvents(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK hook = g_hook;
  if (code == HCBT_CREATEWND && !g_box) {
    // The first dialog-class window the thread makes is the box itself.
    const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
    const LPCWSTR className = create->lpcs->lpszClass;
    if (IS_INTRESOURCE(className) ? reinterpret_cast<ULONG_PTR>(className) == kDialogClassAtom
                                  : lstrcmpiW(className, L"#32770") == 0) {
      g_box = reinterpret_cast<HWND>(wParam);
    }
  } else if (code == HCBT_ACTIVATE && g_box && reinterpret_cast<HWND>(wParam) == g_box) {
    WidenTextField(g_box);
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
  if (g_hook) return MessageBoxW(owner, text, caption, style);
  g_box = nullptr;
  g_hook = SetWindowsHookExW(WH_CBT, BoxEvents, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text, caption, style);
  if (g_hook) UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  g_box = nullptr;
  return answer;
}

}  // namespace qrx
