// Every product of a coordinate and a percentage is formed in 64 bits from
// values clamped first, so the results always fit a window coordinate.
#include "localisation/dialog_scale.h"

#include <algorithm>

#include "foundation/text_number.h"

namespace qrx {
namespace {

// Turns a pair of percentages into new window rectangles. The parsed scale goes to ScaledDialog,
// which scales only the client area and adds the unscaled frame back, and to ScaledChild, which
// first converts screen positions to distances from the client edge. Both rely on ScaleLength for
// the product. The functions keep no state, so the caller must pass measures taken before the
// dialog is resized.
int Clamp(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

int ClampSize(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, kMaxWindowCoordinate)); }

}  // namespace

std::optional<DialogScale> ParseDialogScale(std::u16string_view entry) {
  const std::size_t star = entry.find(u'*');
  if (star == std::u16string_view::npos) return std::nullopt;
  const std::int64_t width = TextToInt64(entry.substr(0, star));
  const std::int64_t height = TextToInt64(entry.substr(star + 1));
  // 100*100 counts as no scale, so callers skip resizing; 100*110 is still valid.
  if (width <= 0 || height <= 0 || (width == 100 && height == 100)) return std::nullopt;
  // The minimum is taken in 64 bits, before the narrowing to int could drop high bits.
  return DialogScale{static_cast<int>(std::min(width, kMaxScalePercent)),
                     static_cast<int>(std::min(height, kMaxScalePercent))};
}

int ScaleLength(std::int64_t length, int percent) {
  // With both factors inside 32 bits the product fits 64. Division truncates toward zero: -15 at
  // 50 percent gives -7.
  length = std::clamp<std::int64_t>(length, INT32_MIN, INT32_MAX);
  return Clamp(length * percent / 100);
}

int DialogFrame::frame_width() const {
  return Clamp(static_cast<std::int64_t>(window.right) - window.left + 1 - client_width);
}

int DialogFrame::frame_height() const {
  return Clamp(static_cast<std::int64_t>(window.bottom) - window.top + 1 - client_height);
}

Placement ScaledDialog(const DialogFrame& frame, DialogScale scale) {
  const std::int64_t outerWidth = static_cast<std::int64_t>(frame.window.right) - frame.window.left + 1;
  const std::int64_t outerHeight = static_cast<std::int64_t>(frame.window.bottom) - frame.window.top + 1;
  Placement placed;
  // With left 100, right 505 and a client width of 400, the frame is 6. At 120 percent the width
  // becomes 480 + 6 = 486.
  placed.width = ClampSize(static_cast<std::int64_t>(ScaleLength(frame.client_width, scale.width_percent)) +
                           frame.frame_width());
  placed.height = ClampSize(static_cast<std::int64_t>(ScaleLength(frame.client_height, scale.height_percent)) +
                            frame.frame_height());
  // Half the growth goes to each side: 100 + (406 - 486) / 2 = 60. The lower limit of 0 keeps a
  // much enlarged dialog's top left corner reachable.
  placed.x = Clamp(std::max<std::int64_t>(0, frame.window.left + (outerWidth - placed.width) / 2));
  placed.y = Clamp(std::max<std::int64_t>(0, frame.window.top + (outerHeight - placed.height) / 2));
  return placed;
}

Placement ScaledChild(const ScreenRect& child, const ScreenRect& dialog, int frameWidth, int captionHeight,
                      DialogScale scale, bool rightToLeft, int droppedListHeight) {
  // Half the frame width stands for one side border. In a mirrored dialog with right edge 505,
  // child right edge 482 and frame 6, the distance is 505 - 482 - 3 = 20.
  const std::int64_t fromEdge = rightToLeft
                                    ? static_cast<std::int64_t>(dialog.right) - child.right - frameWidth / 2
                                    : static_cast<std::int64_t>(child.left) - frameWidth / 2 - dialog.left;
  Placement placed;
  placed.x = ScaleLength(fromEdge, scale.width_percent);
  placed.y = ScaleLength(static_cast<std::int64_t>(child.top) - captionHeight - dialog.top, scale.height_percent);
  placed.width = ClampSize(ScaleLength(static_cast<std::int64_t>(child.right) - child.left + 1, scale.width_percent));
  // Box and list are scaled and truncated separately: 21 and 101 at 150 percent give 31 + 151 =
  // 182, not 183.
  placed.height = ClampSize(
      static_cast<std::int64_t>(ScaleLength(static_cast<std::int64_t>(child.bottom) - child.top + 1,
                                            scale.height_percent)) +
      ScaleLength(droppedListHeight, scale.height_percent));
  return placed;
}

}  // namespace qrx
