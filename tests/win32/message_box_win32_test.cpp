// ShowMessageBox on the real window system: the box's text field is wider
// than the text it measures, so a last letter drawn past its width (Wine's
// Tahoma and a final "d") is not cut, and the answer is the box's.
#include "foundation/message_box_win32.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

constexpr wchar_t kCaption[] = L"Box width test";
constexpr int kTextFieldId = 0xFFFF;

struct Seen {
  int fieldWidth = -1;
  int textWidth = -1;
  bool fieldInsideBox = false;
};
Seen g_seen;

// Runs inside the box's own message loop: measures the box, then answers it.
void CALLBACK MeasureAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", kCaption);
  if (!box || GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId()) return;
  KillTimer(nullptr, timer);
  HWND field = GetDlgItem(box, kTextFieldId);
  RECT placed{}, client{};
  GetWindowRect(field, &placed);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&placed), 2);
  GetClientRect(box, &client);
  wchar_t text[256] = {};
  GetWindowTextW(field, text, 256);
  HDC dc = GetDC(field);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
  RECT measured{0, 0, 10000, 0};
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(field, dc);
  g_seen = {placed.right - placed.left, measured.right - measured.left, placed.right <= client.right};
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(ShowMessageBox, TextFieldIsWiderThanTheMeasuredText) {
  for (const wchar_t* text : {L"Incorrect password for firstrun.cmd", L"d"}) {
    g_seen = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, MeasureAndClose);
    EXPECT_EQ(ShowMessageBox(nullptr, text, kCaption, MB_OK | MB_ICONWARNING), IDOK) << text;
    KillTimer(nullptr, timer);
    ASSERT_GT(g_seen.textWidth, 0) << text;
    EXPECT_GE(g_seen.fieldWidth, g_seen.textWidth + 2) << text;
    EXPECT_TRUE(g_seen.fieldInsideBox) << text;
  }
}

}  // namespace
}  // namespace qrx
