// The side picture at each DPI of the edge list, checked in-process by
// setting the DPI cache, and every path of ScaleBitmap: StretchBlt on a
// low-colour screen, the copy at equal size, the Fant scaler, its fall-back,
// and sizes that leave no picture.
#include "installer/side_picture_win32.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "installer/side_picture.h"
#include "resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

struct Picture {
  int width = 0, height = 0;
  bool dib = false;  // a DIB section (the Fant scaler or a DIB copy), not a screen-compatible bitmap
  int bits = 0;
};

Picture Describe(HBITMAP bitmap) {
  Picture p;
  DIBSECTION section{};
  int size = GetObjectW(bitmap, sizeof section, &section);
  if (size == 0) return p;
  p.width = section.dsBm.bmWidth;
  p.height = std::abs(section.dsBm.bmHeight);
  p.dib = size == sizeof(DIBSECTION);
  p.bits = section.dsBm.bmBitsPixel;
  return p;
}

COLORREF PixelAt(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF colour = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

bool Near(COLORREF a, COLORREF b, int tolerance = 24) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A 24-bit bitmap of one colour, as a template's own picture might be.
HBITMAP SolidBitmap(int width, int height, COLORREF colour, int bits = 24) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

class SidePicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override {
    SetScreenDpi(96, 96);
    CoUninitialize();
  }
  static ULONG_PTR token_;
};
ULONG_PTR SidePicture::token_ = 0;

TEST_F(SidePicture, EachDpiGetsThePictureSizeOfTheEdgeList) {
  struct Case {
    int dpi, width, height;
    bool high;
  } cases[] = {
      {96, 93, 302, false},   // PNG 101 as it is
      {120, 116, 376, true},  // PNG 102 scaled: 116 wide, 116 x 604 / 186 high (under ScaleY(302) = 377)
      {144, 139, 451, true},
      {192, 186, 604, true},  // PNG 102 at its own size, as a copy
  };
  for (const Case& c : cases) {
    SetScreenDpi(c.dpi, c.dpi);
    EXPECT_EQ(IsHighDpi(), c.high) << c.dpi;
    HBITMAP picture = LoadSideBitmap(GetModuleHandleW(nullptr));
    ASSERT_NE(picture, nullptr) << c.dpi;
    Picture p = Describe(picture);
    EXPECT_EQ(p.width, c.width) << c.dpi;
    EXPECT_EQ(p.height, c.height) << c.dpi;
    // The artwork's top is dark blue, its bottom teal, at every size.
    EXPECT_LT(GetGValue(PixelAt(picture, 2, 2)), GetGValue(PixelAt(picture, 2, p.height - 3))) << c.dpi;
    DeleteObject(picture);
  }
}

TEST_F(SidePicture, ScaledPictureLooksLikeTheLargeOne) {
  HBITMAP large = LoadPngResource(GetModuleHandleW(nullptr), 102);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(Describe(large).width, 186);
  EXPECT_EQ(Describe(large).height, 604);
  SetScreenDpi(144, 144);
  HBITMAP picture = LoadSideBitmap(GetModuleHandleW(nullptr));
  Picture p = Describe(picture);
  ASSERT_TRUE(p.dib);
  EXPECT_EQ(p.bits, 32);
  for (double fx : {0.1, 0.5, 0.9}) {
    for (double fy : {0.05, 0.5, 0.95}) {
      COLORREF want = PixelAt(large, static_cast<int>(fx * 186), static_cast<int>(fy * 604));
      COLORREF got = PixelAt(picture, static_cast<int>(fx * p.width), static_cast<int>(fy * p.height));
      EXPECT_TRUE(Near(want, got, 40)) << fx << "," << fy << std::hex << " want " << want << " got " << got;
    }
  }
  DeleteObject(picture);
  DeleteObject(large);
}

// Every pixel of a bitmap as 32-bit BGR values, read through a top-down DIB.
std::vector<std::uint32_t> Pixels(HBITMAP bitmap) {
  const Picture p = Describe(bitmap);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = p.width;
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(p.width) * p.height);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(p.height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  for (std::uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  return pixels;
}

// On a high-DPI screen the picture is computed from the double-size PNG 102,
// never scaled up from PNG 101: it is PNG 102 scaled to the size, pixel for
// pixel, and not what PNG 101 scaled to that size gives.
TEST_F(SidePicture, HighDpiPictureIsScaledDownFromTheLargeImage) {
  HMODULE module = GetModuleHandleW(nullptr);
  for (int dpi : {120, 144}) {
    SetScreenDpi(dpi, dpi);
    HBITMAP small = LoadPngResource(module, 101);
    HBITMAP large = LoadPngResource(module, 102);
    HBITMAP fromLarge = ScaleBitmap(large, ScaleX(93), ScaleY(302));
    HBITMAP fromSmall = ScaleBitmap(small, ScaleX(93), ScaleY(302));
    HBITMAP picture = LoadSideBitmap(module);
    ASSERT_TRUE(small && large && fromLarge && fromSmall && picture) << dpi;
    ASSERT_EQ(Pixels(fromLarge).size(), Pixels(fromSmall).size()) << dpi;
    ASSERT_NE(Pixels(fromLarge), Pixels(fromSmall)) << dpi;  // the two sources tell apart
    EXPECT_EQ(Pixels(picture), Pixels(fromLarge)) << dpi;
    for (HBITMAP b : {small, large, fromLarge, fromSmall, picture}) DeleteObject(b);
  }
}

TEST_F(SidePicture, MissingPicturesGiveNoneAndNothingElse) {
  HMODULE withoutPictures = GetModuleHandleW(L"kernel32.dll");
  EXPECT_EQ(LoadPngResource(GetModuleHandleW(nullptr), 999), nullptr);
  EXPECT_EQ(LoadPngResource(withoutPictures, 101), nullptr);
  for (int dpi : {96, 144}) {
    SetScreenDpi(dpi, dpi);
    EXPECT_EQ(LoadSideBitmap(withoutPictures), nullptr) << dpi;
  }
}

// A copy of this test program with a BITMAP resource 101 of 50 x 100 pixels
// in one colour, loaded for its resources; none when that cannot be made.
class ModuleWithBitmap {
 public:
  explicit ModuleWithBitmap(COLORREF colour) {
    wchar_t self[MAX_PATH] = {}, folder[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"qrx_bitmap_resource_test.exe";
    if (!CopyFileW(self, path_.c_str(), FALSE)) return;
    // A packed DIB as a BITMAP resource holds it: header, then bottom-up rows.
    constexpr int kWidth = 50, kHeight = 100;
    std::vector<std::uint8_t> dib(sizeof(BITMAPINFOHEADER) + kWidth * kHeight * 4);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = kWidth;
    header->biHeight = kHeight;
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    for (std::size_t i = sizeof(BITMAPINFOHEADER); i + 4 <= dib.size(); i += 4) {
      dib[i] = GetBValue(colour);
      dib[i + 1] = GetGValue(colour);
      dib[i + 2] = GetRValue(colour);
    }
    HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
    if (!update) return;
    const bool added = UpdateResourceW(update, RT_BITMAP, MAKEINTRESOURCEW(101), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                       dib.data(), static_cast<DWORD>(dib.size()));
    if (!EndUpdateResourceW(update, !added) || !added) return;
    module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  ModuleWithBitmap(const ModuleWithBitmap&) = delete;
  ModuleWithBitmap& operator=(const ModuleWithBitmap&) = delete;
  ~ModuleWithBitmap() {
    if (module_) FreeLibrary(module_);
    DeleteFileW(path_.c_str());
  }
  HMODULE get() const { return module_; }

 private:
  std::wstring path_;
  HMODULE module_ = nullptr;
};

// A BITMAP resource 101 is taken before the PNG pictures, at its own size;
// on a high-DPI screen it is scaled up itself, PNG 102 is not used for it.
TEST_F(SidePicture, BitmapResourceComesFirstAndIsScaledItself) {
  const COLORREF red = RGB(220, 30, 40);
  ModuleWithBitmap module(red);
  ASSERT_NE(module.get(), nullptr);
  struct Case {
    int dpi, width, height;
  } cases[] = {{96, 50, 100}, {144, 75, 150}};
  for (const Case& c : cases) {
    SetScreenDpi(c.dpi, c.dpi);
    HBITMAP picture = LoadSideBitmap(module.get());
    ASSERT_NE(picture, nullptr) << c.dpi;
    EXPECT_EQ(Describe(picture).width, c.width) << c.dpi;
    EXPECT_EQ(Describe(picture).height, c.height) << c.dpi;
    EXPECT_TRUE(Near(PixelAt(picture, c.width / 2, c.height / 2), red, 8)) << c.dpi;
    DeleteObject(picture);
  }
}

TEST_F(SidePicture, LowColourScreenStretches) {
  HBITMAP large = LoadPngResource(GetModuleHandleW(nullptr), 102);
  HBITMAP scaled = ScaleBitmapForDepth(large, 139, 453, 16);
  ASSERT_NE(scaled, nullptr);
  Picture p = Describe(scaled);
  EXPECT_EQ(p.width, 139);
  EXPECT_EQ(p.height, 451);
  EXPECT_FALSE(p.dib);  // compatible with the screen
  EXPECT_TRUE(Near(PixelAt(large, 93, 300), PixelAt(scaled, 69, 224), 48));
  DeleteObject(scaled);
  DeleteObject(large);
}

// Shrinking in the default stretch mode ANDs the rows it drops into the rows
// it keeps, which draws dark lines into a colour picture (under the artwork's
// white squares, along its stripe). Rows of two colours whose AND is black
// must come out as colours of the picture, not as black.
TEST_F(SidePicture, LowColourStretchDrawsNoDarkLines) {
  const COLORREF a = RGB(0xA0, 0x50, 0xA0), b = RGB(0x50, 0xA0, 0x50);
  HBITMAP stripes = SolidBitmap(40, 80, a, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, stripes);
  HBRUSH brush = CreateSolidBrush(b);
  for (int y = 1; y < 80; y += 2) {
    RECT row{0, y, 40, y + 1};
    FillRect(dc, &row, brush);
  }
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  HBITMAP scaled = ScaleBitmapForDepth(stripes, 20, 40, 16);
  ASSERT_NE(scaled, nullptr);
  for (int y = 0; y < 40; y += 3) {
    const COLORREF got = PixelAt(scaled, 10, y);
    EXPECT_GT(GetRValue(got) + GetGValue(got) + GetBValue(got), 0x100) << y << std::hex << " " << got;
  }
  DeleteObject(scaled);
  DeleteObject(stripes);
}

TEST_F(SidePicture, EqualSizeIsACopyAndOtherSizesAreScaled) {
  HBITMAP large = LoadPngResource(GetModuleHandleW(nullptr), 102);
  HBITMAP copy = ScaleBitmapForDepth(large, 186, 604, 32);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, large);
  EXPECT_TRUE(Describe(copy).dib);
  EXPECT_EQ(PixelAt(copy, 40, 50), PixelAt(large, 40, 50));
  // The height follows the aspect ratio, capped at the maximum height.
  HBITMAP capped = ScaleBitmapForDepth(large, 100, 200, 32);
  EXPECT_EQ(Describe(capped).width, 100);
  EXPECT_EQ(Describe(capped).height, 200);
  DeleteObject(capped);
  DeleteObject(copy);
  DeleteObject(large);
}

// A 24-bit source (a template's own picture may be one) is converted before
// the 32-bit copy, so its colours stay right in every row.
TEST_F(SidePicture, TwentyFourBitSourceKeepsItsColour) {
  HBITMAP solid = SolidBitmap(40, 80, RGB(200, 40, 90));
  HBITMAP scaled = ScaleBitmapForDepth(solid, 60, 500, 32);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(Describe(scaled).width, 60);
  EXPECT_EQ(Describe(scaled).height, 120);
  for (int y : {0, 60, 119}) {
    for (int x : {1, 31, 55}) EXPECT_TRUE(Near(PixelAt(scaled, x, y), RGB(200, 40, 90), 4)) << x << "," << y;
  }
  DeleteObject(scaled);
  DeleteObject(solid);
}

// Without COM on the thread the imaging component cannot be made: the
// result is a plain copy at the source's size.
TEST_F(SidePicture, ImagingComponentUnavailableGivesAPlainCopy) {
  HBITMAP solid = SolidBitmap(40, 80, RGB(10, 120, 200), 32);
  HBITMAP result = nullptr;
  std::thread([&] { result = ScaleBitmapForDepth(solid, 20, 40, 32); }).join();
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, solid);
  EXPECT_EQ(Describe(result).width, 40);
  EXPECT_EQ(Describe(result).height, 80);
  DeleteObject(result);
  DeleteObject(solid);
}

TEST_F(SidePicture, SizesThatLeaveNoPictureGiveNone) {
  HBITMAP solid = SolidBitmap(40, 80, RGB(1, 2, 3));
  for (int depth : {16, 32}) {
    EXPECT_EQ(ScaleBitmapForDepth(solid, 0, 100, depth), nullptr);
    EXPECT_EQ(ScaleBitmapForDepth(solid, 20, 0, depth), nullptr);
    EXPECT_EQ(ScaleBitmapForDepth(solid, -5, 100, depth), nullptr);
    EXPECT_EQ(ScaleBitmapForDepth(nullptr, 20, 40, depth), nullptr);
  }
  DeleteObject(solid);
}

// A dialog's own pictures are rescaled on a high-DPI screen and left alone
// otherwise; icons and other controls are never touched.
TEST_F(SidePicture, DialogBitmapsAreScaledOnlyOnHighDpi) {
  HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND picture = CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_BITMAP, 0, 0, 10, 10, dialog, nullptr, nullptr,
                                 nullptr);
  HWND empty = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_BITMAP, 0, 0, 10, 10, dialog, nullptr, nullptr,
                               nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, nullptr, nullptr);
  HBITMAP original = SolidBitmap(50, 100, RGB(0, 128, 0));
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(original));
  auto held = [&] { return reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)); };
  HBITMAP before = held();

  SetScreenDpi(96, 96);
  ScaleDialogBitmaps(dialog);
  EXPECT_EQ(held(), before);

  SetScreenDpi(144, 144);
  ScaleDialogBitmaps(dialog);
  ASSERT_NE(held(), before);
  EXPECT_EQ(Describe(held()).width, 75);
  EXPECT_EQ(Describe(held()).height, 150);
  EXPECT_EQ(SendMessageW(empty, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_NE(button, nullptr);
  DestroyWindow(dialog);
}

TEST(SidePictureArithmetic, DpiAndAspectWithoutOverflowOrDivisionByZero) {
  EXPECT_EQ(ScaleByDpi(93, 0), 93);
  EXPECT_EQ(ScaleByDpi(93, -1), 93);
  EXPECT_EQ(ScaleByDpi(93, 120), 116);
  EXPECT_EQ(ScaleByDpi(INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_FALSE(IsHighDpiFor(96, 96));
  EXPECT_FALSE(IsHighDpiFor(119, 119));
  EXPECT_TRUE(IsHighDpiFor(120, 96));
  EXPECT_TRUE(IsHighDpiFor(96, 120));
  EXPECT_EQ(AspectHeight(116, 186, 604, 377), 376);
  EXPECT_EQ(AspectHeight(116, 0, 604, 377), 0);
  EXPECT_EQ(AspectHeight(116, 186, 0, 377), 0);
  EXPECT_EQ(AspectHeight(INT32_MAX, 1, INT32_MAX, 1000), 1000);
}

// The side picture in the two dialogs that show it: whatever the dialog
// font makes of the control (under Wine's font at 96 DPI it is shorter than
// the 302-pixel picture) and whatever the DPI made of the picture, the
// control ends up no larger than the template gave it, above the etched line,
// holding a bitmap of its own size with the picture's proportions.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

RECT ChildRect(HWND dialog, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

HWND EtchedLine(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == -1 && (GetWindowLongPtrW(child, GWL_STYLE) & 0x1F) == SS_ETCHEDHORZ) return child;
  }
  return nullptr;
}

TEST_F(SidePicture, PictureFitsItsControlAboveTheEtchedLine) {
  LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  SessionSideBitmap();  // loaded once; each case below puts its own picture in its place
  HBITMAP loaded = static_cast<HBITMAP>(Session().side_bitmap);
  struct Case {
    const wchar_t* dialogName;
    int picture;
    int dpi;
  } cases[] = {{L"STARTDLG", IDC_STARTDLG_PICTURE, 96}, {L"LICENSEDLG", IDC_LICENSE_PICTURE, 96},
               {L"STARTDLG", IDC_STARTDLG_PICTURE, 144}, {L"LICENSEDLG", IDC_LICENSE_PICTURE, 192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " " << c.picture);
    SetScreenDpi(c.dpi, c.dpi);
    HBITMAP picture = LoadSideBitmap(GetModuleHandleW(nullptr));
    ASSERT_NE(picture, nullptr);
    const Picture source = Describe(picture);
    Session().side_bitmap = picture;
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), c.dialogName, nullptr, QuietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    HWND control = GetDlgItem(dialog, c.picture);
    const RECT box = ChildRect(dialog, control);
    AttachSideBitmap(dialog, c.picture);
    AttachSideBitmap(dialog, c.picture);  // a second call (the dialog being shown) changes nothing
    const RECT placed = ChildRect(dialog, control);
    EXPECT_GE(placed.left, box.left);
    EXPECT_LE(placed.right, box.right);
    EXPECT_EQ(placed.top, box.top);  // anchored at the top
    EXPECT_LE(placed.bottom, box.bottom);
    EXPECT_LE(placed.bottom, ChildRect(dialog, EtchedLine(dialog)).top);
    EXPECT_LE(std::abs((placed.left - box.left) - (box.right - placed.right)), 1);  // centred across
    auto shown = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    const Picture fitted = Describe(shown);
    EXPECT_EQ(fitted.width, placed.right - placed.left);
    EXPECT_EQ(fitted.height, placed.bottom - placed.top);
    // One side fills the control (but for the rounding of the other side's
    // length); the proportions are the picture's.
    EXPECT_TRUE(fitted.width == box.right - box.left || fitted.height >= box.bottom - box.top - 4)
        << fitted.width << "x" << fitted.height << " in " << box.right - box.left << "x" << box.bottom - box.top;
    EXPECT_NEAR(static_cast<double>(fitted.height) / fitted.width,
                static_cast<double>(source.height) / source.width, 0.02);
    ReleaseSideBitmap(dialog, c.picture);
    EXPECT_EQ(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    DestroyWindow(dialog);
    DeleteObject(picture);
  }
  Session().side_bitmap = loaded;
}

}  // namespace
}  // namespace qrx
