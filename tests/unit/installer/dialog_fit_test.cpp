// Keeping dialogs on the screen: moved into the work area, shrunk with their
// controls when larger than it (not below the smallest share), the close box
// kept reachable when even that is too large, and controls cut to the client.
#include "installer/dialog_fit.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qrx {
namespace {

std::tuple<int, int, int, int> Corners(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

const ScreenRect kScreen{0, 0, 1024, 768};

TEST(FitDialogIntoArea, MovesAndShrinksIntoTheWorkArea) {
  struct Case {
    const char* what;
    ScreenRect window;
    int clientWidth, clientHeight;
    bool rightToLeft;
    ScreenRect placed;
    int fittedClientWidth, fittedClientHeight;
  } cases[] = {
      {"inside: unchanged", {100, 100, 620, 460}, 514, 332, false, {100, 100, 620, 460}, 514, 332},
      {"over the right edge: moved left", {800, 100, 1320, 460}, 514, 332, false, {504, 100, 1024, 460}, 514, 332},
      {"above and left of the area: moved in", {-30, -12, 490, 348}, 514, 332, false, {0, 0, 520, 360}, 514, 332},
      // 192 DPI on 1024 x 768: 1044 wide, its client loses the 20 pixels.
      {"wider than the area", {0, 20, 1044, 720}, 1038, 672, false, {0, 20, 1024, 720}, 1018, 672},
      {"wider, right to left", {-10, 20, 1034, 720}, 1038, 672, true, {0, 20, 1024, 720}, 1018, 672},
      {"taller than the area", {10, 0, 530, 900}, 514, 872, false, {10, 0, 530, 768}, 514, 740},
      // Only 60 % of 1000 = 600 of the client may go: 1606 stays wider than 1024.
      {"far too wide: close box kept", {0, 0, 2006, 400}, 2000, 372, false, {-182, 0, 1024, 400}, 1200, 372},
      {"far too wide, right to left", {0, 0, 2006, 400}, 2000, 372, true, {0, 0, 1206, 400}, 1200, 372},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DialogFit fit = FitDialogIntoArea(c.window, c.clientWidth, c.clientHeight, kScreen, c.rightToLeft);
    EXPECT_EQ(Corners(fit.window), Corners(c.placed));
    EXPECT_EQ(fit.client_width, c.fittedClientWidth);
    EXPECT_EQ(fit.client_height, c.fittedClientHeight);
  }
}

TEST(FitDialogIntoArea, WorkAreaOfAnotherMonitorAndAnEmptyArea) {
  const ScreenRect right{1024, 0, 2048, 738};  // a second monitor with a task bar below
  DialogFit fit = FitDialogIntoArea({1900, 500, 2420, 860}, 514, 332, right, false);
  EXPECT_EQ(Corners(fit.window), Corners({1528, 378, 2048, 738}));
  fit = FitDialogIntoArea({5, 5, 525, 365}, 514, 332, {0, 0, 0, 0}, false);
  EXPECT_EQ(Corners(fit.window), Corners({5, 5, 525, 365}));  // nothing known of the screen: left alone
}

TEST(FitChildIntoClient, ScalesWithTheClientAndCutsWhatReachesOut) {
  DialogFit same;
  same.client_width = same.old_client_width = 520;
  same.client_height = same.old_client_height = 336;
  // The template's bottom line is 349 units wide in a 347-unit dialog.
  EXPECT_EQ(Corners(FitChildIntoClient({0, 301, 523, 302}, same)), Corners({0, 301, 520, 302}));
  EXPECT_EQ(Corners(FitChildIntoClient({112, 13, 508, 210}, same)), Corners({112, 13, 508, 210}));
  EXPECT_EQ(Corners(FitChildIntoClient({-4, -2, 10, 10}, same)), Corners({0, 0, 10, 10}));
  EXPECT_EQ(Corners(FitChildIntoClient({600, 10, 700, 20}, same)), Corners({600, 10, 700, 20}));  // wholly outside

  DialogFit shrunk = same;
  shrunk.client_width = 1018;
  shrunk.old_client_width = 1038;
  EXPECT_EQ(Corners(FitChildIntoClient({1018, 100, 1038, 140}, shrunk)), Corners({998, 100, 1018, 140}));
  EXPECT_EQ(Corners(FitChildIntoClient({0, 300, 1044, 301}, shrunk)), Corners({0, 300, 1018, 301}));  // scaled, then cut
}

}  // namespace
}  // namespace qrx
