// 64-bit products, so no DPI or picture size can overflow.
#include "installer/side_picture.h"

#include <algorithm>

namespace qrx {

// Integer arithmetic scales sizes from 96 DPI and fits pictures to a height; results are
// truncated, so 93 at 144 DPI gives 139, not 139.5.
int ScaleByDpi(int value, int dpi) {
  if (dpi <= 0) dpi = kReferenceDpi;
  const std::int64_t scaled = static_cast<std::int64_t>(value) * dpi / kReferenceDpi;
  return static_cast<int>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
}

// 119 DPI gives 123 and 120 DPI gives 125.
bool IsHighDpiFor(int dpiX, int dpiY) { return ScaleByDpi(100, dpiX) > 124 || ScaleByDpi(100, dpiY) > 124; }

int AspectHeight(int width, int sourceWidth, int sourceHeight, int maxHeight) {
  if (width <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || maxHeight <= 0) return 0;
  const std::int64_t height = static_cast<std::int64_t>(width) * sourceHeight / sourceWidth;
  // The width stays as asked, so a capped height changes the aspect ratio.
  return static_cast<int>(std::min<std::int64_t>(height, maxHeight));
}

PictureSize FitPictureInto(int width, int height, int boxWidth, int boxHeight) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  // The side that overflows most decides: width × boxHeight against
  // height × boxWidth compares the two ratios without a division.
  const std::int64_t byHeight = static_cast<std::int64_t>(width) * boxHeight;
  const std::int64_t byWidth = static_cast<std::int64_t>(height) * boxWidth;
  if (byHeight <= byWidth) {
    return {static_cast<int>(std::max<std::int64_t>(1, byHeight / height)), boxHeight};
  }
  return {boxWidth, static_cast<int>(std::max<std::int64_t>(1, byWidth / width))};
}

}  // namespace qrx
