// SHA-1 (FIPS 180-4), streaming. The block function uses the processor's SHA
// extensions when CPUID reports them and portable code otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx {

constexpr std::size_t kSha1BlockBytes = 64;
constexpr std::size_t kSha1DigestBytes = 20;

// Runs the compression function over `count` consecutive 64-byte blocks.
using Sha1CompressFunction = void (*)(std::uint32_t state[5], const std::uint8_t* blocks,
                                      std::size_t count);

// The fastest block function this processor supports (foundation/cpu_features.h).
Sha1CompressFunction Sha1Compress();
void Sha1CompressPortable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);
// Only valid when CpuHasShaInstructions() is true.
void Sha1CompressWithInstructions(std::uint32_t state[5], const std::uint8_t* blocks,
                                  std::size_t count);

struct Sha1 {
  std::uint32_t state[5];
  std::uint64_t totalBytes;
  std::uint8_t buffer[kSha1BlockBytes];
  std::size_t buffered;  // bytes waiting in `buffer`, always below 64
  Sha1CompressFunction compress;
};

extern const std::uint32_t kSha1InitialState[5];

void Sha1Init(Sha1& sha, Sha1CompressFunction compress = Sha1Compress());
void Sha1Update(Sha1& sha, const std::uint8_t* data, std::size_t length);
// Pads, writes the digest and leaves `sha` to be initialised again.
void Sha1Final(Sha1& sha, std::uint8_t digest[kSha1DigestBytes]);

// Writes the five state words as the 20-byte big-endian digest.
void Sha1StoreDigest(const std::uint32_t state[5], std::uint8_t digest[kSha1DigestBytes]);

}  // namespace qrx
