/*
 * Runs ExitCodeForResult over a table of engine results and the exit codes they become; several
 * share one code, as 1, 11 and -1 do.
 */
#include "engine/engine_result.h"

#include <gtest/gtest.h>

#include <utility>

namespace qrx {
namespace {

TEST(EngineResult, MapsEveryResultToItsExitCode) {
  const std::pair<int, unsigned> cases[] = {
      {0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 8}, {6, 8}, {8, 8}, {9, 6}, {10, 7}, {11, 1}, {12, 11},
      {13, 1}, {50, 5}, {51, 1}, {52, 9}, {76, 6}, {80, 255}, {81, 1}, {82, 1}, {-1, 1}};
  for (auto [result, code] : cases) EXPECT_EQ(ExitCodeForResult(result), code) << result;
}

}  // namespace
}  // namespace qrx
