// LocalizeDialog and the layout direction on the real templates: texts,
// title, the rectangles of the dialog and its children before and after a
// SIZE entry, and WS_EX_LAYOUTRTL, through the prologue every dialog
// procedure calls.
#include "localisation/dialog_localizer_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "installer/dialog_prologue_win32.h"
#include "localisation/language_block_writer.h"
#include "resources/resource_ids.h"
#include "language_test_support.h"

namespace qrx {
namespace {

const wchar_t* g_template = L"STARTDLG";

INT_PTR CALLBACK PreparedProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  DialogPrologue(dialog, message, g_template);
  return message == WM_INITDIALOG;
}

// Loads `utf8` as the process's language block, placed as the writer places it.
void UseBlock(const std::string& utf8) {
  std::vector<std::uint8_t> module(4096, 0x90);
  ASSERT_TRUE(AppendLanguageBlock(module, test::Bytes(utf8)).ok);
  Language().Clear();
  LoadLanguageBlockFrom(test::ReaderOver(module));
  ASSERT_FALSE(Language().IsEmpty());
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

struct Layout {
  RECT window{}, client{};
  std::map<int, RECT> children;  // in client coordinates (mirrored ones as the mirrored client has them)
  std::map<int, RECT> onScreen;
};

Layout Measure(HWND dialog) {
  Layout layout;
  GetWindowRect(dialog, &layout.window);
  GetClientRect(dialog, &layout.client);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id <= 0) continue;
    RECT r{};
    GetWindowRect(child, &r);
    layout.onScreen[id] = r;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    layout.children[id] = r;
  }
  return layout;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

class LocalizedDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }
  HWND Open(const wchar_t* name) {
    g_template = name;
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), name, nullptr, PreparedProc, 0);
    EXPECT_NE(dialog, nullptr);
    opened_.push_back(dialog);
    return dialog;
  }
  void TearDown() override {
    for (HWND dialog : opened_) DestroyWindow(dialog);
    Language().Clear();
  }

 private:
  std::vector<HWND> opened_;
};

TEST_F(LocalizedDialogs, EveryTextOfTheBlockReplacesTheTemplatesText) {
  UseBlock(
      ":DIALOG STARTDLG\n"
      "CAPTION Quorix selbstentpackendes Archiv\n"
      "IDC_DESTEDITTITLE &Zielordner\n"
      "IDC_CHANGEDIR &Durchsuchen...\n"
      "IDC_PROGRESSBARTITLE Installationsfortschritt\n"
      "IDOK Installieren\n"
      "IDCANCEL Abbrechen\n"
      "IDC_NOSUCHCONTROL ignored\n"
      ":DIALOG LICENSEDLG\n"
      "IDOK Annehmen\n");
  HWND dialog = Open(L"STARTDLG");
  EXPECT_EQ(TextOf(dialog), L"Quorix selbstentpackendes Archiv");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_DESTEDITTITLE)), L"&Zielordner");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_BROWSE)), L"&Durchsuchen...");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_PROGRESSTITLE)), L"Installationsfortschritt");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), L"Installieren");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), L"Abbrechen");
  EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  // Another dialog's entries reach only that dialog.
  HWND license = Open(L"LICENSEDLG");
  EXPECT_EQ(TextOf(GetDlgItem(license, IDOK)), L"Annehmen");
  EXPECT_EQ(TextOf(GetDlgItem(license, IDCANCEL)), L"Decline");
  EXPECT_EQ(TextOf(license), L"License");
}

TEST_F(LocalizedDialogs, WithoutABlockTheTemplateStands) {
  HWND dialog = Open(L"STARTDLG");
  EXPECT_EQ(TextOf(dialog), L"Quorix self-extracting archive");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), L"Install");
  EXPECT_EQ(MessageBoxReadingFlags(), 0u);
}

// «SIZE 150*100»: the dialog and every child 150 % as wide, as high as
// before; STARTDLG (DS_CENTER) is re-centred on its old rectangle.
TEST_F(LocalizedDialogs, SizeWidensTheDialogAndItsChildren) {
  const Layout before = Measure(Open(L"STARTDLG"));
  UseBlock(":DIALOG STARTDLG\nSIZE 150*100\n");
  const Layout after = Measure(Open(L"STARTDLG"));

  EXPECT_NEAR(Width(after.client), Width(before.client) * 3 / 2, 2);
  EXPECT_NEAR(Height(after.client), Height(before.client), 1);
  const int centreBefore = (before.window.left + before.window.right) / 2;
  const int centreAfter = (after.window.left + after.window.right) / 2;
  EXPECT_NEAR(centreAfter, centreBefore, 2);
  for (const auto& [id, r] : before.children) {
    const RECT& s = after.children.at(id);
    EXPECT_NEAR(s.left, r.left * 3 / 2, 3) << id;
    EXPECT_NEAR(Width(s), Width(r) * 3 / 2, 3) << id;
    EXPECT_NEAR(s.top, r.top, 2) << id;
    if (id != IDC_DESTEDIT) {
      EXPECT_NEAR(Height(s), Height(r), 2) << id;
    }
  }
}

RECT DroppedListOf(HWND dialog) {
  RECT list{};
  SendDlgItemMessageW(dialog, IDC_DESTEDIT, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  return list;
}

// The height SetWindowPos gives a drop-down combo box includes its list, so
// the box gets its scaled height plus the scaled height of its list
// rectangle (which some systems measure with the box, some without): the
// list grows with the dialog. Without the addition the box's own height
// alone would leave the list shorter than before.
TEST_F(LocalizedDialogs, ComboBoxListIsScaledWithTheHeight) {
  HWND plain = Open(L"STARTDLG");
  RECT box{};
  GetWindowRect(GetDlgItem(plain, IDC_DESTEDIT), &box);
  const RECT list = DroppedListOf(plain);
  ASSERT_GT(Height(list), 0);
  UseBlock(":DIALOG STARTDLG\nSIZE 100*150\n");
  const RECT after = DroppedListOf(Open(L"STARTDLG"));
  EXPECT_GE(Height(after), Height(list) * 150 / 100 - 2);
  EXPECT_LE(Height(after), (Height(box) + 1) * 150 / 100 + (Height(list) + 1) * 150 / 100);
}

// A page inside another window keeps its title and its own size; its
// children are scaled all the same.
TEST_F(LocalizedDialogs, ChildPageKeepsTitleAndSizeButScalesItsChildren) {
  HWND page = Open(L"LICENSEDLG");
  const Layout before = Measure(page);
  UseBlock(":DIALOG LICENSEDLG\nCAPTION Lizenz\nIDOK Annehmen\nSIZE 120*100\n");
  LocalizeDialog(page, "LICENSEDLG", true);
  const Layout after = Measure(page);
  EXPECT_EQ(TextOf(page), L"License");
  EXPECT_EQ(TextOf(GetDlgItem(page, IDOK)), L"Annehmen");
  EXPECT_EQ(Width(after.window), Width(before.window));
  EXPECT_EQ(Height(after.window), Height(before.window));
  EXPECT_NEAR(Width(after.children.at(IDC_LICENSE_TEXT)), Width(before.children.at(IDC_LICENSE_TEXT)) * 6 / 5, 3);
}

// A dialog without DS_CENTER keeps its place.
TEST_F(LocalizedDialogs, SizeKeepsTheTopLeftOfADialogThatIsNotCentred) {
  const Layout before = Measure(Open(L"RENAMEDLG"));
  UseBlock(":DIALOG RENAMEDLG\nSIZE 120*130\n");
  const Layout after = Measure(Open(L"RENAMEDLG"));
  EXPECT_EQ(after.window.left, before.window.left);
  EXPECT_EQ(after.window.top, before.window.top);
  EXPECT_NEAR(Width(after.client), Width(before.client) * 6 / 5, 2);
  EXPECT_NEAR(Height(after.client), Height(before.client) * 13 / 10, 2);
  for (const auto& [id, r] : before.children) {
    EXPECT_NEAR(after.children.at(id).top, r.top * 13 / 10, 3) << id;
    EXPECT_NEAR(Height(after.children.at(id)), Height(r) * 13 / 10, 3) << id;
  }
}

TEST_F(LocalizedDialogs, InvalidSizesChangeNothing) {
  const Layout before = Measure(Open(L"STARTDLG"));
  for (const char* size : {"100*100", "0*120", "150", "-20*100", "abc"}) {
    UseBlock(std::string(":DIALOG STARTDLG\nSIZE ") + size + "\n");
    const Layout after = Measure(Open(L"STARTDLG"));
    EXPECT_EQ(Width(after.window), Width(before.window)) << size;
    EXPECT_EQ(Height(after.window), Height(before.window)) << size;
  }
}

// Right to left: the dialog is mirrored, so the side picture sits at its right
// edge, also after a SIZE entry (child places count from the right edge).
TEST_F(LocalizedDialogs, RightToLeftMirrorsTheDialogAlsoWhenResized) {
  const Layout ltr = Measure(Open(L"STARTDLG"));
  UseBlock(":DIRECTION RTL\n:DIALOG STARTDLG\nIDOK התקנה\n");
  EXPECT_EQ(MessageBoxReadingFlags(), static_cast<UINT>(MB_RTLREADING | MB_RIGHT));
  HWND mirrored = Open(L"STARTDLG");
  EXPECT_NE(GetWindowLongPtrW(mirrored, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  const Layout rtl = Measure(mirrored);
  const RECT& pictureLtr = ltr.onScreen.at(IDC_STARTDLG_PICTURE);
  const RECT& pictureRtl = rtl.onScreen.at(IDC_STARTDLG_PICTURE);
  EXPECT_NEAR(rtl.window.right - pictureRtl.right, pictureLtr.left - ltr.window.left, 2);

  UseBlock(":DIRECTION RTL\n:DIALOG STARTDLG\nSIZE 130*100\n");
  const Layout resized = Measure(Open(L"STARTDLG"));
  const RECT& picture = resized.onScreen.at(IDC_STARTDLG_PICTURE);
  const RECT& ok = resized.onScreen.at(IDOK);
  EXPECT_NEAR(resized.window.right - picture.right, (pictureLtr.left - ltr.window.left) * 13 / 10, 4);
  EXPECT_LT(ok.left - resized.window.left, picture.left - resized.window.left);  // OK on the left, the picture right
  EXPECT_GE(ok.left, resized.window.left);
}

// Loading a right-to-left block from the module file makes right to left the
// process's default layout, so every window made after it is mirrored; a
// left-to-right block leaves the layout alone.
TEST(LanguageBlockLoading, RightToLeftBlockBecomesTheProcessDefaultLayout) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"qrx_rtl_layout_test.exe";
  for (bool rtl : {false, true}) {
    std::vector<std::uint8_t> module(4096, 0x90);
    const std::string lines = std::string(rtl ? ":DIRECTION RTL\n" : ":DIRECTION LTR\n") + "IDS_ERROR x\n";
    ASSERT_TRUE(AppendLanguageBlock(module, test::Bytes(lines)).ok);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, module.data(), static_cast<DWORD>(module.size()), &written, nullptr);
    CloseHandle(file);

    SetProcessDefaultLayout(0);
    LoadLanguageBlock(std::u16string(path.begin(), path.end()));
    DWORD layout = 0xFFFF;
    ASSERT_TRUE(GetProcessDefaultLayout(&layout));
    EXPECT_EQ(IsRightToLeft(), rtl);
    EXPECT_EQ(layout, rtl ? static_cast<DWORD>(LAYOUT_RTL) : 0u) << rtl;
    SetProcessDefaultLayout(0);
    Language().Clear();
  }
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace qrx
