// Relabelling and resizing through the identifier table's dialog rows: only
// controls named there can be given a text, by their control identifier.
#include "localisation/dialog_localizer_win32.h"

#include <string>

#include "foundation/text_win32_cast.h"
#include "localisation/dialog_scale.h"
#include "localisation/identifier_table.h"
#include "localisation/language_block.h"

namespace qrx {
namespace {

constexpr std::size_t kTextUnits = 1024;  // each looked-up text is cut to 1023 units
constexpr int kMaxChildren = 512;
constexpr int kClassNameUnits = 128;
constexpr LONG_PTR kCenteredStyle = DS_CENTER;  // 0x800
constexpr UINT kKeepOrder = SWP_NOZORDER | SWP_NOOWNERZORDER;

ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool LookUp(std::string_view key, char16_t (&text)[kTextUnits]) {
  return Language().LookUpByKey(key, text, kTextUnits);
}

void SetControlTexts(HWND window, std::string_view prefix) {
  char16_t text[kTextUnits];
  for (const IdentifierRow& row : IdentifierTable()) {
    if (row.number == 0 || !row.name.starts_with(prefix)) continue;
    if (LookUp(row.name, text)) SetDlgItemTextW(window, static_cast<int>(row.number), AsWide(text));
  }
}

// The height of a drop-down combo box's list, which SetWindowPos takes as
// part of the box's height; 0 for other controls.
int DroppedListHeight(HWND child) {
  wchar_t className[kClassNameUnits] = {};
  GetClassNameW(child, className, kClassNameUnits);
  if (lstrcmpiW(className, L"ComboBox") != 0) return 0;
  if ((GetWindowLongPtrW(child, GWL_STYLE) & 3) == CBS_SIMPLE) return 0;
  // The answer is not a success flag everywhere (some systems answer 0 after
  // filling the rectangle), so an untouched rectangle is what tells failure.
  RECT list{};
  SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  if (list.left == 0 && list.top == 0 && list.right == 0 && list.bottom == 0) return 0;
  return list.bottom - list.top + 1;
}

void ScaleChildren(HWND window, const DialogFrame& frame, DialogScale scale) {
  RECT dialog{};
  GetWindowRect(window, &dialog);
  const int captionHeight = frame.frame_height() - GetSystemMetrics(SM_CYDLGFRAME);
  const bool mirrored = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  HWND first = GetWindow(window, GW_CHILD);
  HWND child = first;
  for (int count = 0; child && count < kMaxChildren; ++count) {
    RECT r{};
    GetWindowRect(child, &r);
    const Placement placed = ScaledChild(ToScreenRect(r), ToScreenRect(dialog), frame.frame_width(), captionHeight,
                                         scale, mirrored, DroppedListHeight(child));
    SetWindowPos(child, nullptr, placed.x, placed.y, placed.width, placed.height, kKeepOrder);
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

}  // namespace

void LocalizeDialog(HWND window, std::string_view dialogName, bool isChildPage) {
  const LanguageBlock& block = Language();
  if (block.IsEmpty()) return;
  // "$NAME:", then the dialog's own rows "$NAME:SIZE" and "$NAME:CAPTION".
  std::string key = "$";
  key.append(dialogName).append(":");
  const std::size_t prefixLength = key.size();
  SetControlTexts(window, key);

  char16_t text[kTextUnits];
  std::optional<DialogScale> scale;
  if (LookUp(key.append("SIZE"), text)) scale = ParseDialogScale(text);

  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  const DialogFrame frame{ToScreenRect(outer), client.right - client.left, client.bottom - client.top};
  if (scale && !isChildPage) {
    const Placement placed = ScaledDialog(frame, *scale);
    const bool centred = (GetWindowLongPtrW(window, GWL_STYLE) & kCenteredStyle) != 0;
    SetWindowPos(window, nullptr, placed.x, placed.y, placed.width, placed.height,
                 kKeepOrder | (centred ? 0 : SWP_NOMOVE));
  }
  key.resize(prefixLength);
  if (!isChildPage && LookUp(key.append("CAPTION"), text)) SetWindowTextW(window, AsWide(text));
  if (scale) ScaleChildren(window, frame, *scale);
}

void ApplyLayoutDirection(HWND window) {
  if (!IsRightToLeft()) return;
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}

UINT MessageBoxReadingFlags() { return IsRightToLeft() ? MB_RTLREADING | MB_RIGHT : 0; }

}  // namespace qrx
