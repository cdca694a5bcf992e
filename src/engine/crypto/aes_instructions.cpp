// AES with the processor's AES-NI instructions. Every function here carries
// the target attribute, so the rest of the program builds for the baseline
// processor and this code only runs after CPUID has reported the instructions.
#include "engine/crypto/aes_instructions.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#define QRX_AES_TARGET __attribute__((target("aes,sse4.1,ssse3")))

namespace qrx {
namespace {

QRX_AES_TARGET inline __m128i EncryptOne(const __m128i* k, std::uint32_t rounds, __m128i b) {
  b = _mm_xor_si128(b, k[0]);
  for (std::uint32_t r = 1; r < rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
  return _mm_aesenclast_si128(b, k[rounds]);
}

QRX_AES_TARGET inline void LoadKeys(const std::uint8_t* roundKeys, std::uint32_t rounds,
                                    __m128i* k) {
  for (std::uint32_t r = 0; r <= rounds; ++r) {
    k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 16 * r));
  }
}

// The round keys copied onto the stack are key material too.
QRX_AES_TARGET inline void WipeKeys(__m128i* k) {
  volatile __m128i* wipe = k;
  for (int r = 0; r < 15; ++r) wipe[r] = _mm_setzero_si128();
}

// Eight counter blocks in flight keep the AES unit busy: each aesenc depends
// on the previous round of its own block only. The blocks are separate
// variables so that they stay in registers.
QRX_AES_TARGET void CtrEight(const __m128i* k, std::uint32_t rounds, std::uint64_t lo,
                             std::uint64_t hi, std::uint8_t* data) {
  const __m128i base = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
  const __m128i k0 = k[0];
  __m128i b0 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 1)), k0);
  __m128i b1 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 2)), k0);
  __m128i b2 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 3)), k0);
  __m128i b3 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 4)), k0);
  __m128i b4 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 5)), k0);
  __m128i b5 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 6)), k0);
  __m128i b6 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 7)), k0);
  __m128i b7 = _mm_xor_si128(_mm_add_epi64(base, _mm_set_epi64x(0, 8)), k0);
  for (std::uint32_t r = 1; r < rounds; ++r) {
    const __m128i rk = k[r];
    b0 = _mm_aesenc_si128(b0, rk);
    b1 = _mm_aesenc_si128(b1, rk);
    b2 = _mm_aesenc_si128(b2, rk);
    b3 = _mm_aesenc_si128(b3, rk);
    b4 = _mm_aesenc_si128(b4, rk);
    b5 = _mm_aesenc_si128(b5, rk);
    b6 = _mm_aesenc_si128(b6, rk);
    b7 = _mm_aesenc_si128(b7, rk);
  }
  const __m128i last = k[rounds];
  __m128i* p = reinterpret_cast<__m128i*>(data);
  _mm_storeu_si128(p + 0, _mm_xor_si128(_mm_loadu_si128(p + 0), _mm_aesenclast_si128(b0, last)));
  _mm_storeu_si128(p + 1, _mm_xor_si128(_mm_loadu_si128(p + 1), _mm_aesenclast_si128(b1, last)));
  _mm_storeu_si128(p + 2, _mm_xor_si128(_mm_loadu_si128(p + 2), _mm_aesenclast_si128(b2, last)));
  _mm_storeu_si128(p + 3, _mm_xor_si128(_mm_loadu_si128(p + 3), _mm_aesenclast_si128(b3, last)));
  _mm_storeu_si128(p + 4, _mm_xor_si128(_mm_loadu_si128(p + 4), _mm_aesenclast_si128(b4, last)));
  _mm_storeu_si128(p + 5, _mm_xor_si128(_mm_loadu_si128(p + 5), _mm_aesenclast_si128(b5, last)));
  _mm_storeu_si128(p + 6, _mm_xor_si128(_mm_loadu_si128(p + 6), _mm_aesenclast_si128(b6, last)));
  _mm_storeu_si128(p + 7, _mm_xor_si128(_mm_loadu_si128(p + 7), _mm_aesenclast_si128(b7, last)));
}

}  // namespace

QRX_AES_TARGET void AesInstructionsEncryptBlock(const std::uint8_t* roundKeys,
                                                std::uint32_t rounds, const std::uint8_t in[16],
                                                std::uint8_t out[16]) {
  __m128i k[15];
  LoadKeys(roundKeys, rounds, k);
  __m128i b = EncryptOne(k, rounds, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b);
  WipeKeys(k);
}

QRX_AES_TARGET void AesInstructionsCtrXorBlocks(const std::uint8_t* roundKeys,
                                                std::uint32_t rounds, std::uint8_t counter[16],
                                                std::uint8_t* data, std::size_t blocks) {
  __m128i k[15];
  LoadKeys(roundKeys, rounds, k);
  // The little-endian 128-bit counter as two 64-bit halves (x86 is little-endian).
  std::uint64_t lo, hi;
  std::memcpy(&lo, counter, 8);
  std::memcpy(&hi, counter + 8, 8);
  // Eight at a time while the low half cannot carry into the high half.
  while (blocks >= 8 && lo <= UINT64_MAX - 8) {
    CtrEight(k, rounds, lo, hi, data);
    lo += 8;
    data += 128;
    blocks -= 8;
  }
  for (; blocks > 0; --blocks, data += 16) {
    if (++lo == 0) ++hi;
    __m128i c = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
    __m128i* p = reinterpret_cast<__m128i*>(data);
    _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), EncryptOne(k, rounds, c)));
  }
  std::memcpy(counter, &lo, 8);
  std::memcpy(counter + 8, &hi, 8);
  WipeKeys(k);
}

}  // namespace qrx

#else

namespace qrx {

// No AES instructions on this architecture; CpuHasAesInstructions is false.
void AesInstructionsEncryptBlock(const std::uint8_t*, std::uint32_t, const std::uint8_t*,
                                 std::uint8_t*) {}
void AesInstructionsCtrXorBlocks(const std::uint8_t*, std::uint32_t, std::uint8_t*,
                                 std::uint8_t*, std::size_t) {}

}  // namespace qrx

#endif
