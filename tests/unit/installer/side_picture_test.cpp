// Fitting the side picture into its control: kept as it is when it fits,
// otherwise scaled down by the side that overflows most, never up.
#include "installer/side_picture.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(FitPictureInto, KeepsProportionsAndNeverGrows) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    int fittedWidth, fittedHeight;
  } cases[] = {
      {93, 302, 93, 302, 93, 302},    // exactly the box
      {93, 302, 200, 400, 93, 302},   // a larger box: the picture as drawn for the DPI
      {93, 302, 92, 279, 85, 279},    // Wine's dialog font at 96 DPI: the height decides
      {139, 451, 138, 418, 128, 418},
      {186, 604, 100, 604, 100, 324},  // too wide only: the width decides
      {93, 302, 1, 1, 1, 1},           // a tiny box still gets a pixel
      {302, 1, 10, 10, 10, 1},         // a thin picture keeps at least one row
      {0, 302, 92, 279, 0, 0},         // no picture
      {93, 302, 0, 279, 0, 0},         // no box
  };
  for (const Case& c : cases) {
    const PictureSize fitted = FitPictureInto(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
    EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height << " in " << c.boxWidth << "x"
                                             << c.boxHeight;
  }
}

}  // namespace
}  // namespace qrx
