// The switch that sends every dispatcher to its portable path, here for the
// CRC-32 bulk path (the engine's dispatchers are tested with their code).
#include "foundation/cpu_features.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/crc32.h"

namespace qrx {
namespace {

TEST(CpuFeatures, ForcePortableCodeTurnsEveryAnswerOffAndBackOn) {
  const bool detected[] = {CpuHasAesInstructions(), CpuHasShaInstructions(),
                           CpuHasCarrylessMultiply(), CpuHasBmi2()};
  std::vector<unsigned char> data(4096);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
  const std::uint32_t expected = Crc32UpdateByTable(0xFFFFFFFFu, data.data(), data.size());

  ForcePortableCode(true);
  EXPECT_FALSE(CpuHasAesInstructions());
  EXPECT_FALSE(CpuHasShaInstructions());
  EXPECT_FALSE(CpuHasCarrylessMultiply());
  EXPECT_FALSE(CpuHasBmi2());
  EXPECT_FALSE(Crc32UsesClmul());
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, data.data(), data.size()), expected);

  ForcePortableCode(false);
  const bool restored[] = {CpuHasAesInstructions(), CpuHasShaInstructions(),
                           CpuHasCarrylessMultiply(), CpuHasBmi2()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(restored[i], detected[i]) << i;
  EXPECT_EQ(Crc32UsesClmul(), CpuHasCarrylessMultiply());
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, data.data(), data.size()), expected);
}

}  // namespace
}  // namespace qrx
