// The window manager's side of keeping dialogs on the screen.
#include "installer/dialog_fit_win32.h"

#include "installer/dialog_fit.h"

namespace qrx {
namespace {

constexpr int kMaxChildren = 512;
constexpr int kClassNameUnits = 128;
constexpr UINT kKeepOrder = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE;

ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool SameRect(const ScreenRect& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A drop-down combo box takes the height of its open list with its own: the
// list's height is added to the height it is given.
int DroppedListHeight(HWND child) {
  wchar_t className[kClassNameUnits] = {};
  GetClassNameW(child, className, kClassNameUnits);
  if (lstrcmpiW(className, L"ComboBox") != 0 || (GetWindowLongPtrW(child, GWL_STYLE) & 3) == CBS_SIMPLE) return 0;
  RECT list{};
  SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  return list.bottom > list.top ? list.bottom - list.top : 0;
}

void FitChildren(HWND dialog, const DialogFit& fit) {
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  for (int count = 0; child && count < kMaxChildren; ++count) {
    // Client coordinates, mirrored with a right-to-left dialog as SetWindowPos takes them.
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const ScreenRect placed = FitChildIntoClient(ToScreenRect(r), fit);
    if (!SameRect(placed, r)) {
      SetWindowPos(child, nullptr, placed.left, placed.top, placed.right - placed.left,
                   placed.bottom - placed.top + DroppedListHeight(child), kKeepOrder);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

}  // namespace

void FitDialogToWorkArea(HWND dialog) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const bool rightToLeft = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  const DialogFit fit =
      FitDialogIntoArea(ToScreenRect(window), client.right, client.bottom, ToScreenRect(monitor.rcWork), rightToLeft);
  if (!SameRect(fit.window, window)) {
    SetWindowPos(dialog, nullptr, fit.window.left, fit.window.top, fit.window.right - fit.window.left,
                 fit.window.bottom - fit.window.top, kKeepOrder);
  }
  FitChildren(dialog, fit);
}

}  // namespace qrx
