// PBKDF2 (RFC 2898, section 5.2) with HMAC-SHA1 as the pseudorandom function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/crypto/sha1.h"

namespace qrx {

// Derives `outLength` bytes. The first HMAC of each output block runs through
// the streaming code; the remaining iterations hash fixed-layout blocks with
// `compress` (benchmarks pass the portable one to measure it).
void Pbkdf2HmacSha1(const std::uint8_t* password, std::size_t passwordLength,
                    const std::uint8_t* salt, std::size_t saltLength, std::uint32_t iterations,
                    std::uint8_t* out, std::size_t outLength,
                    Sha1CompressFunction compress = Sha1Compress());

}  // namespace qrx
