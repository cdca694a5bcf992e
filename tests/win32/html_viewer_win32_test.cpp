// The HTML viewer on the real window system. Under Wine the browser control
// exists but never completes a document (no HTML engine), so the placeholder
// must keep showing the plain-text rendering.
#include <windows.h>
#include <ole2.h>
#include <richedit.h>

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
  EXPECT_EQ(TextOf(placeholder_), u"One\r\n\r\nTwo & three");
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

// In a rich edit placeholder (both dialogs have one) headings and <b> are
// bold, and the text starts a little inside the box.
TEST_F(HtmlViewerTest, RichEditPlaceholderShowsBoldRunsInsideAMargin) {
  LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  HWND rich = CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 10, 20, 300,
                              150, parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(rich, nullptr);
  ShowTextInViewer(viewer_, GetModuleHandleW(nullptr), rich, u"<h3>Title</h3><p>Some <b>bold</b> text</p>", nullptr,
                   false);
  PumpFor(300);
  GETTEXTLENGTHEX length{GTL_DEFAULT, 1200};
  std::wstring text(static_cast<std::size_t>(SendMessageW(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0)) + 1, L'\0');
  GETTEXTEX get{static_cast<DWORD>(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
  text.resize(static_cast<std::size_t>(
      SendMessageW(rich, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(text.data()))));
  // The rich edit ends its paragraphs with CR alone.
  EXPECT_EQ(text, L"Title\r\rSome bold text");
  auto boldAt = [&](LONG from, LONG to) {
    SendMessageW(rich, EM_SETSEL, from, to);
    CHARFORMATW format{};
    format.cbSize = sizeof format;
    SendMessageW(rich, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return (format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD);
  };
  EXPECT_TRUE(boldAt(0, 5));     // Title
  EXPECT_FALSE(boldAt(7, 11));   // Some
  EXPECT_TRUE(boldAt(12, 16));   // bold
  EXPECT_FALSE(boldAt(17, 21));  // text
  RECT area{};
  SendMessageW(rich, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  EXPECT_GT(area.left, 0);
  EXPECT_GT(area.top, 0);
  DestroyWindow(rich);
}

}  // namespace
}  // namespace qrx
