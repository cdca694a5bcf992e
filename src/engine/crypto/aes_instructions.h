// The AES-instruction path, built in its own file for processors that have
// the instructions; callers reach it only when CpuHasAesInstructions says so.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

void AesInstructionsEncryptBlock(const std::uint8_t* roundKeys, std::uint32_t rounds,
                                 const std::uint8_t in[16], std::uint8_t out[16]);
void AesInstructionsCtrXorBlocks(const std::uint8_t* roundKeys, std::uint32_t rounds,
                                 std::uint8_t counter[16], std::uint8_t* data,
                                 std::size_t blocks);

}  // namespace qrx
