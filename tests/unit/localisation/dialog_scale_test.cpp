#include "localisation/dialog_scale.h"

#include <gtest/gtest.h>

#include <climits>

namespace qrx {
namespace {

TEST(DialogScaleTest, ValidOnlyWithAnAsteriskAndTwoPositivePercentages) {
  struct Case {
    std::u16string_view entry;
    bool valid;
    int width, height;
  } cases[] = {
      {u"150*100", true, 150, 100},
      {u"120*110", true, 120, 110},
      {u"100*101", true, 100, 101},
      {u"1*1", true, 1, 1},
      {u"100*100", false, 0, 0},
      {u"0*120", false, 0, 0},
      {u"120*0", false, 0, 0},
      {u"-120*110", false, 0, 0},
      {u"120", false, 0, 0},
      {u"120x110", false, 0, 0},
      {u"*", false, 0, 0},
      {u"", false, 0, 0},
      {u"120 * 110", false, 0, 0},  // the height starts with a blank: no digits
      {u"120*110 trailing", true, 120, 110},
      {u"5000*2000", true, 1000, 1000},                   // clamped
      {u"99999999999999999999*150", true, 1000, 150},     // wraps to a positive value, then clamped
      {u"18446744073709551516*150", false, 0, 0},         // wraps to -100
  };
  for (const Case& c : cases) {
    auto scale = ParseDialogScale(c.entry);
    EXPECT_EQ(scale.has_value(), c.valid) << std::string(c.entry.begin(), c.entry.end());
    if (scale && c.valid) {
      EXPECT_EQ(scale->width_percent, c.width);
      EXPECT_EQ(scale->height_percent, c.height);
    }
  }
}

TEST(DialogScaleTest, ScaleLengthTruncatesTowardZeroAndClamps) {
  EXPECT_EQ(ScaleLength(347, 150), 520);
  EXPECT_EQ(ScaleLength(-7, 150), -10);
  EXPECT_EQ(ScaleLength(INT_MAX, 1000), kMaxWindowCoordinate);
  EXPECT_EQ(ScaleLength(INT64_MIN, 1000), -kMaxWindowCoordinate);
  EXPECT_EQ(ScaleLength(INT64_MAX, 1000), kMaxWindowCoordinate);
}

// A 600x400 window whose client is 594x370: the frame is 7 wide and 31 high
// (outer sizes count right - left + 1).
DialogFrame Frame() { return DialogFrame{{300, 50, 900, 450}, 594, 370}; }

TEST(DialogScaleTest, DialogKeepsItsFrameAndIsCentredOnItsOldRectangle) {
  DialogFrame frame = Frame();
  EXPECT_EQ(frame.frame_width(), 7);
  EXPECT_EQ(frame.frame_height(), 31);
  Placement wider = ScaledDialog(frame, {150, 100});
  EXPECT_EQ(wider.width, 594 * 150 / 100 + 7);
  EXPECT_EQ(wider.height, 370 + 31);
  EXPECT_EQ(wider.x, 300 + (601 - wider.width) / 2);
  EXPECT_EQ(wider.y, 50 + (401 - wider.height) / 2);
  // Near the screen's origin the new rectangle is not moved beyond it.
  DialogFrame corner{{10, 5, 610, 405}, 594, 370};
  Placement big = ScaledDialog(corner, {200, 200});
  EXPECT_EQ(big.x, 0);
  EXPECT_EQ(big.y, 0);
}

TEST(DialogScaleTest, HugeRectanglesStayWithinWindowCoordinates) {
  DialogFrame frame{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX};
  Placement placed = ScaledDialog(frame, {1000, 1000});
  EXPECT_LE(placed.width, kMaxWindowCoordinate);
  EXPECT_GE(placed.width, 0);
  EXPECT_GE(placed.x, 0);
  Placement child = ScaledChild({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MAX,
                                INT_MIN, {1000, 1000}, false, INT_MAX);
  EXPECT_LE(child.height, kMaxWindowCoordinate);
  EXPECT_GE(child.x, -kMaxWindowCoordinate);
}

TEST(DialogScaleTest, ChildMovesAndGrowsWithTheScale) {
  const ScreenRect dialog{100, 50, 700, 450};
  const ScreenRect button{500, 400, 600, 425};
  const int frameWidth = 7, captionHeight = 28;
  Placement placed = ScaledChild(button, dialog, frameWidth, captionHeight, {150, 100}, false, 0);
  EXPECT_EQ(placed.x, (500 - 3 - 100) * 150 / 100);
  EXPECT_EQ(placed.y, 400 - 28 - 50);
  EXPECT_EQ(placed.width, 101 * 150 / 100);
  EXPECT_EQ(placed.height, 26);
  // A combo box grows by its scaled list as well.
  Placement combo = ScaledChild(button, dialog, frameWidth, captionHeight, {100, 120}, false, 80);
  EXPECT_EQ(combo.height, 26 * 120 / 100 + 80 * 120 / 100);
}

// In a mirrored dialog client x counts from the right edge: the same control
// at the mirrored place gets the same client x as in the left-to-right one.
TEST(DialogScaleTest, RightToLeftChildIsMeasuredFromTheRightEdge) {
  const ScreenRect dialog{100, 50, 700, 450};
  const ScreenRect left{150, 100, 250, 120};
  const ScreenRect mirrored{dialog.right - (left.right - dialog.left), 100, dialog.right - (left.left - dialog.left), 120};
  Placement ltr = ScaledChild(left, dialog, 7, 28, {120, 100}, false, 0);
  Placement rtl = ScaledChild(mirrored, dialog, 7, 28, {120, 100}, true, 0);
  EXPECT_EQ(rtl.x, ltr.x);
  EXPECT_EQ(rtl.width, ltr.width);
  EXPECT_EQ(rtl.y, ltr.y);
}

}  // namespace
}  // namespace qrx
