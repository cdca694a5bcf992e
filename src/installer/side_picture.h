// The arithmetic behind the side picture and DPI scaling, kept apart from
// the Win32 code so every size it produces can be checked natively.
#pragma once

#include <cstdint>

namespace qrx {

constexpr int kReferenceDpi = 96;       // the DPI the dialog artwork is drawn for
constexpr int kSidePictureWidth = 93;   // PNG 101; PNG 102 is twice the size
constexpr int kSidePictureHeight = 302;

// value × dpi / 96, truncated. A DPI of 0 or less (nothing could be read)
// counts as 96, so nothing is ever scaled to nothing.
int ScaleByDpi(int value, int dpi);

// From 125 % on: ScaleByDpi(100) above 124 in either direction.
bool IsHighDpiFor(int dpiX, int dpiY);

// The height of a picture `width` wide with the source's aspect ratio
// (width × sourceHeight / sourceWidth, truncated), capped at `maxHeight`.
// 0 when any of the sizes is 0 or less: there is no picture to make then.
int AspectHeight(int width, int sourceWidth, int sourceHeight, int maxHeight);

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size at which a picture of `width` × `height` fits into a box of
// `boxWidth` × `boxHeight` with its proportions kept: the picture as it is
// when it fits, otherwise scaled down until both sides fit (truncated, at
// least 1 pixel each). Never larger than the picture, which is drawn for the
// screen's DPI already. {0, 0} when the picture or the box is empty.
PictureSize FitPictureInto(int width, int height, int boxWidth, int boxHeight);

}  // namespace qrx
