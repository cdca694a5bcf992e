// The side picture of STARTDLG and LICENSEDLG and DPI scaling: the screen's
// DPI (read once), the picture loaded from the module's PNG resources through
// GDI+ and scaled for the screen, and the scaling of bitmaps that a dialog
// template puts into static controls. Every failure degrades quietly to a
// smaller, unscaled or missing picture; nothing is reported.
#pragma once

#include <windows.h>

namespace qrx {

// value × DPI / 96 with the screen's horizontal and vertical DPI.
int ScaleX(int value);
int ScaleY(int value);
// True from 125 % on, in either direction.
bool IsHighDpi();
// Replaces the cached DPI (read from the screen on first use otherwise); for
// tests, which check each DPI within one process.
void SetScreenDpi(int dpiX, int dpiY);

// Decodes the PNG resource `id` of `module` into a GDI bitmap (transparent
// parts on white); none when the resource is missing or does not decode.
// GDI+ must have been started. The caller owns the bitmap.
HBITMAP LoadPngResource(HMODULE module, int id);

// The side picture for the screen, or none: the BITMAP resource 101 when the
// module has one, else PNG 101; on a high-DPI screen the double-size PNG 102
// scaled down to ScaleX(93) wide. The caller owns the bitmap.
HBITMAP LoadSideBitmap(HMODULE module);

// The session's side picture (Session().side_bitmap), loaded from the module
// with GDI+ started first the first time a dialog about to be shown asks for
// it, so that a run whose dialogs stay hidden (silent level 1) decodes no
// picture and loads neither GDI+ nor the imaging component. None when the
// module has no usable picture. The main routine releases it.
HBITMAP SessionSideBitmap();
// Puts the session's side picture into the picture control `id` of `dialog`,
// fitted into the control's area as the dialog laid it out (proportions
// kept, at the top, centred across), unless the control already holds it.
// The fitted copy belongs to the control until ReleaseSideBitmap.
void AttachSideBitmap(HWND dialog, int id);
// Takes the fitted picture out of the control and deletes it; for the
// dialog's WM_DESTROY.
void ReleaseSideBitmap(HWND dialog, int id);
// A copy of `bitmap` fitted into `boxWidth` × `boxHeight` (FitPictureInto);
// none when nothing fits. The caller owns it.
HBITMAP FitBitmapInto(HBITMAP bitmap, int boxWidth, int boxHeight);
// Ends GDI+ when SessionSideBitmap started it.
void ShutdownGdiplus();

// A new bitmap `width` wide with the source's aspect ratio, at most
// `maxHeight` high; the source is kept. On screens below 32 bits per pixel a
// halftone StretchBlt copy; at the source's own size a copy; otherwise the
// imaging component's Fant scaler into a top-down 32-bit DIB, with a plain
// copy when any of its steps fails. None when the sizes leave no picture.
HBITMAP ScaleBitmap(HBITMAP source, int width, int maxHeight);
// The same for a screen of `bitsPerPixel`; for tests of every path.
HBITMAP ScaleBitmapForDepth(HBITMAP source, int width, int maxHeight, int bitsPerPixel);

// On a high-DPI screen, rescales each bitmap that a static picture control of
// `dialog` holds (the template's own pictures) and deletes the old one.
void ScaleDialogBitmaps(HWND dialog);

}  // namespace qrx
