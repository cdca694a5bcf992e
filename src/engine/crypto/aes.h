// AES block encryption (FIPS-197) with 128, 192 and 256-bit keys, and the
// counter-mode key stream WinZip AES uses. Decryption in counter mode only
// ever needs the forward cipher, so there is no inverse cipher here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

struct AesKey {
  // The expanded key w[0 .. 4 * (rounds + 1)) of FIPS-197, each word stored as
  // its four bytes in order, which is also the layout the AES instructions take.
  alignas(16) std::uint8_t roundKeys[15 * 16];
  std::uint32_t rounds;    // 10, 12 or 14
  bool useInstructions;    // encrypt with the processor's AES instructions
};

// Expands `keyBytes` (16, 24 or 32 bytes). The first form uses the processor's
// AES instructions when CPUID reports them; the second lets tests choose, and
// ignores a request for instructions the processor lacks.
void AesExpandKey(AesKey& key, const std::uint8_t* keyBytes, std::size_t keyLength);
void AesExpandKey(AesKey& key, const std::uint8_t* keyBytes, std::size_t keyLength,
                  bool useInstructions);

void AesEncryptBlock(const AesKey& key, const std::uint8_t in[16], std::uint8_t out[16]);

// For each of `blocks` 16-byte blocks of `data`: add 1 to `counter` (a 128-bit
// little-endian number: its first byte is the least significant), encrypt it
// and XOR the result into the block. `counter` is left at the last value used.
void AesCtrXorBlocks(const AesKey& key, std::uint8_t counter[16], std::uint8_t* data,
                     std::size_t blocks);

}  // namespace qrx
