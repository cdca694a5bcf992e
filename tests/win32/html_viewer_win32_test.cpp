// The HTML viewer on the real window system. Under Wine the browser control
// exists but never completes a document (no HTML engine), so the placeholder
// must keep showing the plain-text rendering.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/text_win32_cast.h"
#include "installer/html_viewer.h"

namespace qrx {
namespace {

std::u16string TextOf(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return AsU16(buffer);
}

// The window's own visible flag (its parent here is never shown).
bool HasVisibleStyle(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void PumpFor(DWORD milliseconds) {
  DWORD end = GetTickCount() + milliseconds;
  MSG message;
  while (GetTickCount() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

class HtmlViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OleInitialize(nullptr);
    parent_ = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    placeholder_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 20, 200, 100, parent_,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    viewer_ = NewHtmlViewer();
  }
  void TearDown() override {
    ReleaseViewer(viewer_);
    DestroyWindow(parent_);
    OleUninitialize();
  }

  // The viewer's window: the parent's child of the viewer class.
  HWND ViewerWindow() { return FindWindowExW(parent_, nullptr, L"QrxHtmlClassName", nullptr); }

  HWND parent_ = nullptr;
  HWND placeholder_ = nullptr;
  HtmlViewer* viewer_ = nullptr;
};

TEST_F(HtmlViewerTest, PlaceholderShowsThePlainTextUntilADocumentLoads) {
  ShowTextInViewer(viewer_, GetModuleHandleW(nullptr), placeholder_, u"<p>One</p><p>Two &amp; three</p>", nullptr,
                   false);
  PumpFor(300);
  EXPECT_EQ(TextOf(placeholder_), u"One\r\n\r\nTwo three\r\n\r\n");
  HWND window = ViewerWindow();
  ASSERT_NE(window, nullptr);
  // The viewer covers the placeholder less one pixel at the left and the right.
  RECT viewer{}, place{};
  GetWindowRect(window, &viewer);
  GetWindowRect(placeholder_, &place);
  EXPECT_EQ(viewer.left, place.left + 1);
  EXPECT_EQ(viewer.right, place.right - 1);
  EXPECT_EQ(viewer.top, place.top);
  EXPECT_EQ(viewer.bottom, place.bottom);
  // One of the two is shown: the viewer once its document loaded, else the placeholder.
  EXPECT_NE(HasVisibleStyle(window), HasVisibleStyle(placeholder_));
}

TEST_F(HtmlViewerTest, ShowingAgainReplacesTheWindowAndDestroyLeavesThePlaceholder) {
  ShowTextInViewer(viewer_, GetModuleHandleW(nullptr), placeholder_, u"first", nullptr, false);
  ShowTextInViewer(viewer_, GetModuleHandleW(nullptr), placeholder_, u"Line 1\r\n\r\nLine  2", nullptr, false);
  int windows = 0;
  for (HWND w = ViewerWindow(); w; w = FindWindowExW(parent_, w, L"QrxHtmlClassName", nullptr)) ++windows;
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(TextOf(placeholder_), u"Line 1\r\n\r\nLine 2");  // plain text: line ends stay, spaces collapse
  DestroyViewerWindow(viewer_);
  EXPECT_EQ(ViewerWindow(), nullptr);
  DestroyViewerWindow(viewer_);  // a second time is harmless
}

}  // namespace
}  // namespace qrx
