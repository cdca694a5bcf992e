// The main dialog's log: plain lines and bold dark-red error lines in the rich
// edit control, each ended by a line break, the first one replacing the
// introduction.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/text_win32_cast.h"
#include "installer/main_dialog_window_win32.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// AppendLogText is given no window. The fixture therefore offers it a parent through
// Session().main_window and a rich edit child with the identifier IDC_INFOTEXT.
class MainDialogLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t path[MAX_PATH];
    GetSystemDirectoryW(path, MAX_PATH);
    // Loading riched20.dll registers the RichEdit20W window class; without it the control below
    // cannot be created. The library is not freed, so the class stays registered for the following
    // windows.
    lstrcatW(path, L"\\riched20.dll");
    LoadLibraryW(path);
    parent_ = CreateWindowExW(0, L"STATIC", L"log test", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Created without WS_VISIBLE, so that the test can tell that appending a line shows the
    // control.
    log_ = CreateWindowExW(0, L"RichEdit20W", L"introduction", WS_CHILD | ES_MULTILINE | ES_READONLY, 0, 0, 400, 200,
                           parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INFOTEXT)),
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(log_, nullptr);
    // A dialog gives its controls the dialog font; the control's own default is bold.
    SendMessageW(log_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    Session().main_window = parent_;
    // With the flag cleared, the next appended line counts as the first and replaces the
    // introduction.
    Session().log_started = false;
  }
  void TearDown() override {
    // The session outlives the fixture, so it must not keep the handle of a window that is about
    // to be destroyed. Destroying the parent destroys the log control too.
    Session().main_window = nullptr;
    Session().log_started = false;
    DestroyWindow(parent_);
  }

  std::u16string LogText() {
    wchar_t buffer[1024] = {};
    GetWindowTextW(log_, buffer, 1024);
    return AsU16(buffer);
  }

  // Reads the format through the selection, so each call moves it. cbSize has to be set before the
  // message, as the control tells the structure's version by it.
  CHARFORMATW FormatAt(LONG start, LONG end) {
    SendMessageW(log_, EM_SETSEL, start, end);
    CHARFORMATW format{};
    format.cbSize = sizeof(format);
    SendMessageW(log_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
  }

  HWND parent_ = nullptr;
  HWND log_ = nullptr;
};

TEST_F(MainDialogLogTest, ErrorLinesAreBoldDarkRedAndPlainLinesStayPlain) {
  AppendLogText(false, u"Extracting from setup.exe");
  AppendLogText(true, u"Cannot create x");
  AppendLogText(false, u"after");
  EXPECT_TRUE(Session().log_started);
  EXPECT_TRUE(GetWindowLongW(log_, GWL_STYLE) & WS_VISIBLE);
  // Rich edit keeps a paragraph end as one CR.
  std::u16string text = LogText();
  EXPECT_NE(text.find(u"Extracting from setup.exe"), std::u16string::npos);
  EXPECT_EQ(text.find(u"introduction"), std::u16string::npos);
  const LONG errorStart = static_cast<LONG>(text.find(u"Cannot"));
  const LONG afterStart = static_cast<LONG>(text.find(u"after"));

  CHARFORMATW plain = FormatAt(1, 5);
  EXPECT_FALSE(plain.dwEffects & CFE_BOLD);
  // Five characters within the 15 of "Cannot create x", so no neighbouring plain line is part of
  // the range.
  CHARFORMATW error = FormatAt(errorStart + 1, errorStart + 6);
  EXPECT_TRUE(error.dwEffects & CFE_BOLD);
  // While CFE_AUTOCOLOR is set the control ignores crTextColor, so the colour check below means
  // something only with it clear.
  EXPECT_FALSE(error.dwEffects & CFE_AUTOCOLOR);
  // A COLORREF is laid out as 0x00BBGGRR, so 0x0000A0 is red 160 with no green or blue.
  EXPECT_EQ(error.crTextColor, static_cast<COLORREF>(0x0000A0));
  CHARFORMATW later = FormatAt(afterStart, afterStart + 3);
  EXPECT_FALSE(later.dwEffects & CFE_BOLD);
}

}  // namespace
}  // namespace qrx
