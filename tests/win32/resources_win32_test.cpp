// The dialog templates against the identifier table's dialog rows (a language
// block relabels controls by those numbers), and the other resources the code
// loads by identifier.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "localisation/identifier_table.h"

namespace qrx {
namespace {

// Creates the program's dialogs from their templates without showing a message loop, and compares
// them with the identifier table and with a fixed layout. Open keeps each created window in the
// fixture, and TearDown destroys them, so a test that stops early leaks none. A last test looks up
// the icon and the PNG resources directly in the module.
INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

class DialogTemplates : public ::testing::Test {
 protected:
  // Loading the library registers its rich edit window classes. A dialog whose template uses an
  // unregistered class cannot be created, so this runs before the first Open.
  static void SetUpTestSuite() { LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

  HWND Open(const std::string& name) {
    // Widens character by character, which is right only for ASCII names such as STARTDLG.
    std::wstring wide(name.begin(), name.end());
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), wide.c_str(), nullptr, Quiet, 0);
    if (dialog) opened_.push_back(dialog);
    return dialog;
  }
  void TearDown() override {
    for (HWND dialog : opened_) DestroyWindow(dialog);
  }

 private:
  std::vector<HWND> opened_;
};

TEST_F(DialogTemplates, EveryDialogRowNamesAControlOfItsTemplate) {
  const std::map<std::string, std::wstring> captions = {
      {"STARTDLG", L"Quorix self-extracting archive"}, {"REPLACEFILEDLG", L"Confirm file replace"},
      {"RENAMEDLG", L"Rename"}, {"GETPASSWORD1", L"Enter password"}, {"LICENSEDLG", L"License"},
      {"ASKNEXTVOL", L"Next volume is required"}};
  std::map<std::string, HWND> dialogs;
  for (const auto& [name, caption] : captions) {
    HWND dialog = Open(name);
    ASSERT_NE(dialog, nullptr) << name;
    EXPECT_EQ(TextOf(dialog), caption) << name;
    dialogs[name] = dialog;
  }
  int rows = 0;
  for (const IdentifierRow& row : IdentifierTable()) {
    std::string prefix(RowPrefix(row));
    // Only rows whose prefix starts with $ belong to a dialog: $STARTDLG leads to the template
    // STARTDLG. An empty prefix is skipped too, as its first character reads as a null.
    if (prefix[0] != '$') continue;
    ++rows;
    std::string dialogName = prefix.substr(1);
    ASSERT_TRUE(dialogs.count(dialogName)) << row.name;
    if (row.number == 0) continue;  // SIZE and CAPTION
    HWND control = GetDlgItem(dialogs[dialogName], static_cast<int>(row.number));
    ASSERT_NE(control, nullptr) << row.name;
    EXPECT_NE(TextOf(control), L"") << row.name;
  }
  // The fixed count makes the test fail if dialog rows vanish from the table or the prefix filter
  // stops matching. Rows with number 0 are included.
  EXPECT_EQ(rows, 40);
}

TEST_F(DialogTemplates, StartDialogLayout) {
  HWND dialog = Open("STARTDLG");
  ASSERT_NE(dialog, nullptr);
  struct Control {
    int id;
    const wchar_t* text;
    RECT units;  // left, top, width, height in dialog units
  };
  const Control controls[] = {
      {108, L"", {6, 9, 61, 186}},
      {101, L"&Destination folder", {75, 146, 264, 8}},
      {103, L"Bro&wse...", {278, 155, 60, 14}},
      {104, L"", {75, 9, 264, 131}},
      {107, L"Installation progress", {75, 172, 196, 8}},
      {106, L"", {75, 182, 264, 10}},
      {IDOK, L"Install", {191, 207, 70, 14}},
      {IDCANCEL, L"Cancel", {268, 207, 70, 14}},
  };
  for (const Control& c : controls) {
    HWND control = GetDlgItem(dialog, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(TextOf(control), c.text) << c.id;
    // The style bit is read instead of calling IsWindowVisible, which also depends on the parent
    // dialog being visible.
    EXPECT_TRUE(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) << c.id;
    // The last two fields hold a size, so they become edges here: {278, 155, 60, 14} turns into
    // {278, 155, 338, 169}, which MapDialogRect then converts to pixels using the dialog's font.
    RECT expected = {c.units.left, c.units.top, c.units.left + c.units.right, c.units.top + c.units.bottom};
    MapDialogRect(dialog, &expected);
    RECT actual;
    GetWindowRect(control, &actual);
    // GetWindowRect gives screen coordinates. Both corners are moved into the dialog's client area
    // to be comparable with the mapped rectangle.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left) << c.id;
    EXPECT_EQ(actual.top, expected.top) << c.id;
    EXPECT_EQ(actual.right - actual.left, expected.right - expected.left) << c.id;
  }
  // The separator above the progress bar starts hidden.
  EXPECT_FALSE(GetWindowLongW(GetDlgItem(dialog, 105), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, 101), GWL_STYLE) & SS_PATHELLIPSIS);
}

// The icon's images are PNG pictures: each size the window and the shell ask
// for decodes to an icon of that size whose centre is opaque (the package's
// blue body) and whose corner is transparent.
TEST(OtherResources, IconDecodesAtTheSizesWindowsUses) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(100)), nullptr);
  for (int size : {16, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(100), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
    BITMAP colour{};
    ASSERT_NE(info.hbmColor, nullptr) << size;
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    HDC screen = GetDC(nullptr);
    HDC canvas = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(canvas, target);
    RECT all{0, 0, size, size};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(canvas, &all, white);
    DrawIconEx(canvas, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(canvas, 0, 0), RGB(255, 255, 255)) << size;  // transparent corner
    const COLORREF centre = GetPixel(canvas, size / 4, size / 2);
    EXPECT_GT(GetBValue(centre), GetRValue(centre) + 60) << size;  // the blue body
    SelectObject(canvas, old);
    DeleteObject(white);
    DeleteObject(target);
    DeleteDC(canvas);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(OtherResources, PicturesAndNoBitmap) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  for (int id : {101, 102}) {
    HRSRC picture = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    ASSERT_NE(picture, nullptr) << id;
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, picture)));
    ASSERT_GE(SizeofResource(module, picture), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG") << id;
  }
  // The side picture comes from the PNG resources only.
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(101)), nullptr);
}

}  // namespace
}  // namespace qrx
