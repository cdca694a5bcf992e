// Loading the side picture through GDI+ and scaling it for the screen: GDI's
// StretchBlt on low-colour screens, the imaging component's Fant scaler
// otherwise.
#include "installer/side_picture_win32.h"

#include <objbase.h>
#include <wincodec.h>
// GDI+ headers need min and max from the global namespace.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstring>

#include "foundation/com_ref_win32.h"
#include "installer/side_picture.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

constexpr int kSidePictureId = 101;       // BITMAP 101 or PNG 101 (93 x 302)
constexpr int kLargeSidePictureId = 102;  // PNG 102, twice the size
constexpr Gdiplus::ARGB kTransparentBackground = 0x00FFFFFF;
constexpr int kMaxDialogChildren = 512;
constexpr int kClassNameUnits = 128;
constexpr LONG_PTR kStaticTypeMask = 0x1F;  // SS_TYPEMASK
// The picture control's own fitted copy of the side picture, which the
// dialog deletes when it closes.
constexpr wchar_t kFittedPictureProperty[] = L"QrxFittedPicture";

// Filled on first use; 0 means not yet read.
int g_dpiX = 0;
int g_dpiY = 0;

bool g_sideBitmapLoaded = false;
ULONG_PTR g_gdiplusToken = 0;  // GDI+ as SessionSideBitmap started it

void FillDpiCache() {
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  g_dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  g_dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
}

int ScreenBitsPerPixel() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 32;
  int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return bits;
}

// A movable global memory block holding a copy of the resource's bytes.
class GlobalCopy {
 public:
  GlobalCopy(const void* bytes, DWORD size) : block_(GlobalAlloc(GMEM_MOVEABLE, size)) {
    void* target = block_ ? GlobalLock(block_) : nullptr;
    if (!target) return;
    std::memcpy(target, bytes, size);
    GlobalUnlock(block_);
    ok_ = true;
  }
  GlobalCopy(const GlobalCopy&) = delete;
  GlobalCopy& operator=(const GlobalCopy&) = delete;
  ~GlobalCopy() {
    if (block_) GlobalFree(block_);
  }
  HGLOBAL get() const { return ok_ ? block_ : nullptr; }

 private:
  HGLOBAL block_;
  bool ok_ = false;
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

// Low-colour screens: a bitmap compatible with the screen, drawn with
// StretchBlt. In halftone mode: the default mode ANDs the rows and columns it
// drops into those it keeps, which draws dark lines into a colour picture.
HBITMAP StretchCopy(HBITMAP source, SIZE from, int width, int height) {
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HBITMAP result = CreateCompatibleBitmap(screen, width, height);
  HDC sourceDc = CreateCompatibleDC(screen);
  HDC targetDc = CreateCompatibleDC(screen);
  if (result && sourceDc && targetDc) {
    HGDIOBJ oldSource = SelectObject(sourceDc, source);
    HGDIOBJ oldTarget = SelectObject(targetDc, result);
    SetStretchBltMode(targetDc, HALFTONE);
    SetBrushOrgEx(targetDc, 0, 0, nullptr);  // halftone mode needs the origin set again
    StretchBlt(targetDc, 0, 0, width, height, sourceDc, 0, 0, from.cx, from.cy, SRCCOPY);
    SelectObject(sourceDc, oldSource);
    SelectObject(targetDc, oldTarget);
  }
  if (targetDc) DeleteDC(targetDc);
  if (sourceDc) DeleteDC(sourceDc);
  ReleaseDC(nullptr, screen);
  return result;
}

// The Fant scaler into a new top-down 32-bit DIB section; none when any step
// fails.
HBITMAP FantScaled(HBITMAP source, int width, int height) {
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.OutVoid()))) {
    return nullptr;
  }
  ComRef<IWICBitmap> bitmap;
  ComRef<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapFromHBITMAP(source, nullptr, WICBitmapIgnoreAlpha, bitmap.Out())) ||
      FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
      FAILED(scaler->Initialize(bitmap.get(), width, height, WICBitmapInterpolationModeFant))) {
    return nullptr;
  }
  // The copy below writes 4 bytes a pixel: a source of another depth (a
  // 24-bit bitmap of a template) is converted first.
  IWICBitmapSource* pixels = scaler.get();
  ComRef<IWICFormatConverter> converter;
  WICPixelFormatGUID format{};
  if (FAILED(scaler->GetPixelFormat(&format))) return nullptr;
  if (format != GUID_WICPixelFormat32bppBGR && format != GUID_WICPixelFormat32bppBGRA) {
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom))) {
      return nullptr;
    }
    pixels = converter.get();
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) return nullptr;
  const WICRect whole{0, 0, width, height};
  const UINT stride = static_cast<UINT>(width) * 4;
  if (FAILED(pixels->CopyPixels(&whole, stride, stride * static_cast<UINT>(height), static_cast<BYTE*>(bits)))) {
    DeleteObject(dib);
    return nullptr;
  }
  return dib;
}

}  // namespace

int ScaleX(int value) {
  if (g_dpiX == 0) FillDpiCache();
  return ScaleByDpi(value, g_dpiX);
}

int ScaleY(int value) {
  if (g_dpiY == 0) FillDpiCache();
  return ScaleByDpi(value, g_dpiY);
}

bool IsHighDpi() { return ScaleX(100) > 124 || ScaleY(100) > 124; }

void SetScreenDpi(int dpiX, int dpiY) {
  g_dpiX = dpiX;
  g_dpiY = dpiY;
}

HBITMAP LoadPngResource(HMODULE module, int id) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
  if (!resource) return nullptr;
  const DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = size ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;

  GlobalCopy copy(bytes, size);
  if (!copy.get()) return nullptr;
  ComRef<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(copy.get(), FALSE, stream.Out()))) {
    stream.DropFailed();
    return nullptr;
  }
  Gdiplus::GpBitmap* image = nullptr;
  const Gdiplus::GpStatus decoded = Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.get(), &image);
  stream.Reset();
  HBITMAP result = nullptr;
  if (decoded == Gdiplus::Ok && image) {
    if (Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(image, &result, kTransparentBackground) != Gdiplus::Ok) {
      result = nullptr;
    }
    Gdiplus::DllExports::GdipDisposeImage(image);
  }
  return result;
}

HBITMAP LoadSideBitmap(HMODULE module) {
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(kSidePictureId));
  const bool fromBitmapResource = bitmap != nullptr;
  if (!bitmap) bitmap = LoadPngResource(module, kSidePictureId);
  SIZE size{kSidePictureWidth, kSidePictureHeight};
  if (bitmap) size = BitmapSize(bitmap);
  if (!IsHighDpi()) return bitmap;

  if (!fromBitmapResource) {
    if (HBITMAP large = LoadPngResource(module, kLargeSidePictureId)) {
      if (bitmap) DeleteObject(bitmap);
      bitmap = large;
    }
  }
  if (!bitmap) return nullptr;
  // Computed from the double-size picture, at the small picture's size on screen.
  HBITMAP scaled = ScaleBitmap(bitmap, ScaleX(size.cx), ScaleY(size.cy));
  if (!scaled) return bitmap;  // no scaled copy: the picture as loaded is better than none
  DeleteObject(bitmap);
  return scaled;
}

HBITMAP ScaleBitmap(HBITMAP source, int width, int maxHeight) {
  return ScaleBitmapForDepth(source, width, maxHeight, ScreenBitsPerPixel());
}

HBITMAP ScaleBitmapForDepth(HBITMAP source, int width, int maxHeight, int bitsPerPixel) {
  const SIZE from = BitmapSize(source);
  const int height = AspectHeight(width, from.cx, from.cy, maxHeight);
  if (height <= 0) return nullptr;
  if (bitsPerPixel <= 31) return StretchCopy(source, from, width, height);
  if (width == from.cx && height == from.cy) {
    return static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  if (HBITMAP scaled = FantScaled(source, width, height)) return scaled;
  return static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

void ScaleDialogBitmaps(HWND dialog) {
  if (!IsHighDpi()) return;
  HWND first = GetWindow(dialog, GW_CHILD);
  HWND child = first;
  for (int count = 0; child && count < kMaxDialogChildren; ++count) {
    wchar_t className[kClassNameUnits] = {};
    GetClassNameW(child, className, kClassNameUnits);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (lstrcmpiW(className, L"STATIC") == 0 && (style & kStaticTypeMask) == SS_BITMAP) {
      auto old = reinterpret_cast<HBITMAP>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
      const SIZE size = BitmapSize(old);
      if (HBITMAP scaled = old ? ScaleBitmap(old, ScaleX(size.cx), ScaleY(size.cy)) : nullptr) {
        SendMessageW(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled));
        DeleteObject(old);
      }
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

HBITMAP SessionSideBitmap() {
  SfxSession& session = Session();
  if (!g_sideBitmapLoaded) {
    g_sideBitmapLoaded = true;
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread, external codecs
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
    session.side_bitmap = LoadSideBitmap(GetModuleHandleW(nullptr));
  }
  return static_cast<HBITMAP>(session.side_bitmap);
}

HBITMAP FitBitmapInto(HBITMAP bitmap, int boxWidth, int boxHeight) {
  const SIZE size = BitmapSize(bitmap);
  const PictureSize fitted = FitPictureInto(size.cx, size.cy, boxWidth, boxHeight);
  if (fitted.width <= 0) return nullptr;
  if (fitted.width == size.cx && fitted.height == size.cy) {
    return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  return ScaleBitmap(bitmap, fitted.width, fitted.height);
}

void AttachSideBitmap(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control || GetPropW(control, kFittedPictureProperty)) return;
  HBITMAP bitmap = SessionSideBitmap();
  if (!bitmap) return;
  // The control still has the size the template gave it under the dialog's
  // font and DPI (and a language block's scaling); a picture control takes
  // the size of the bitmap it is given, so the bitmap is fitted first.
  RECT box{};
  GetClientRect(control, &box);
  HBITMAP fitted = FitBitmapInto(bitmap, box.right, box.bottom);
  if (!fitted) return;
  SetPropW(control, kFittedPictureProperty, fitted);
  const SIZE size = BitmapSize(fitted);
  // Anchored at the top, centred across the control's width; in a mirrored
  // dialog the coordinates are mirrored with it.
  RECT placed{};
  GetWindowRect(control, &placed);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
  const int left = std::min(placed.left, placed.right) + (box.right - size.cx) / 2;
  SetWindowPos(control, nullptr, left, std::min(placed.top, placed.bottom), size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fitted));
}

void ReleaseSideBitmap(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  auto fitted = control ? static_cast<HBITMAP>(RemovePropW(control, kFittedPictureProperty)) : nullptr;
  if (!fitted) return;
  // A picture control keeps a copy of a bitmap with alpha values and hands
  // that copy back here; both are deleted.
  auto shown = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, 0));
  if (shown && shown != fitted) DeleteObject(shown);
  DeleteObject(fitted);
}

void ShutdownGdiplus() {
  if (g_gdiplusToken) Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

}  // namespace qrx
