// The arithmetic of a dialog's SIZE entry («SIZE 120*110»: width and height in
// percent of the template's size): parsing it, and the new rectangles of the
// dialog and of its children. All in 64-bit integers and clamped, so no entry
// can overflow a coordinate.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qrx {

// Percentages above this are taken as this; a larger dialog is no use on any screen.
constexpr std::int64_t kMaxScalePercent = 1000;
// Window coordinates and sizes stay within what the window manager takes.
constexpr int kMaxWindowCoordinate = 32767;

struct DialogScale {
  int width_percent = 100;
  int height_percent = 100;
};

// The scale of a SIZE entry: valid only with an asterisk and both numbers
// above 0, and not 100 by 100. Larger numbers are clamped to kMaxScalePercent.
std::optional<DialogScale> ParseDialogScale(std::u16string_view entry);

// length × percent / 100, truncated toward zero, within ±kMaxWindowCoordinate.
int ScaleLength(std::int64_t length, int percent);

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};

// The dialog's measures taken before anything moves.
struct DialogFrame {
  ScreenRect window;      // the window rectangle
  int client_width = 0;   // the client rectangle's size
  int client_height = 0;
  int frame_width() const;   // outer width (right - left + 1) minus the client width
  int frame_height() const;  // the same for the height
};

// The dialog's new rectangle: the client scaled, the frame kept, centred on
// the old rectangle and not left or above the screen's origin.
Placement ScaledDialog(const DialogFrame& frame, DialogScale scale);

// A child's new rectangle in the dialog's client coordinates, from its window
// rectangle and the dialog's (both on screen). `captionHeight` is the frame
// height less one dialog border. In a right-to-left dialog client x runs from
// the right edge, so the child's distance is taken from there.
// `droppedListHeight` is the height of a combo box's list rectangle, or 0.
Placement ScaledChild(const ScreenRect& child, const ScreenRect& dialog, int frameWidth, int captionHeight,
                      DialogScale scale, bool rightToLeft, int droppedListHeight);

}  // namespace qrx
