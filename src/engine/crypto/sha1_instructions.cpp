// The SHA-1 block function with the processor's SHA extensions. The functions
// carry the target attribute, so the rest of the program builds for the
// baseline processor; Sha1Compress picks this only after CPUID reported them.
#include "engine/crypto/sha1.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define QRX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace qrx {
namespace {

// Four big-endian message words, W[t] in the highest lane.
QRX_SHA_TARGET inline __m128i LoadWords(const std::uint8_t* p, __m128i reverseBytes) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverseBytes);
}

}  // namespace

// Register layout of the instructions: A (or W[t]) in the highest 32-bit lane.
// Each group of four rounds takes E plus the next four schedule words from
// sha1nexte on the A of four rounds before.
QRX_SHA_TARGET void Sha1CompressWithInstructions(std::uint32_t state[5],
                                                 const std::uint8_t* blocks, std::size_t count) {
  const __m128i reverseBytes = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (; count > 0; --count, blocks += kSha1BlockBytes) {
    const __m128i abcdSave = abcd;
    const __m128i eSave = e;
    __m128i m0 = LoadWords(blocks, reverseBytes);
    __m128i m1 = LoadWords(blocks + 16, reverseBytes);
    __m128i m2 = LoadWords(blocks + 32, reverseBytes);
    __m128i m3 = LoadWords(blocks + 48, reverseBytes);
    __m128i prev = abcd;
    e = _mm_add_epi32(e, m0);
    abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
#define QRX_SHA1_GROUP(func, m)     \
  e = _mm_sha1nexte_epu32(prev, m); \
  prev = abcd;                      \
  abcd = _mm_sha1rnds4_epu32(abcd, e, func)
// W[4g .. 4g+3] from the four groups before it, replacing the oldest.
#define QRX_SHA1_NEXT(func, oldest, m1, m2, m3)                                         \
  oldest = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(oldest, m1), m2), m3); \
  QRX_SHA1_GROUP(func, oldest)
    QRX_SHA1_GROUP(0, m1);
    QRX_SHA1_GROUP(0, m2);
    QRX_SHA1_GROUP(0, m3);
    QRX_SHA1_NEXT(0, m0, m1, m2, m3);  // rounds 16-19
    QRX_SHA1_NEXT(1, m1, m2, m3, m0);
    QRX_SHA1_NEXT(1, m2, m3, m0, m1);
    QRX_SHA1_NEXT(1, m3, m0, m1, m2);
    QRX_SHA1_NEXT(1, m0, m1, m2, m3);
    QRX_SHA1_NEXT(1, m1, m2, m3, m0);  // rounds 36-39
    QRX_SHA1_NEXT(2, m2, m3, m0, m1);
    QRX_SHA1_NEXT(2, m3, m0, m1, m2);
    QRX_SHA1_NEXT(2, m0, m1, m2, m3);
    QRX_SHA1_NEXT(2, m1, m2, m3, m0);
    QRX_SHA1_NEXT(2, m2, m3, m0, m1);  // rounds 56-59
    QRX_SHA1_NEXT(3, m3, m0, m1, m2);
    QRX_SHA1_NEXT(3, m0, m1, m2, m3);
    QRX_SHA1_NEXT(3, m1, m2, m3, m0);
    QRX_SHA1_NEXT(3, m2, m3, m0, m1);
    QRX_SHA1_NEXT(3, m3, m0, m1, m2);  // rounds 76-79
#undef QRX_SHA1_NEXT
#undef QRX_SHA1_GROUP
    e = _mm_sha1nexte_epu32(prev, eSave);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

}  // namespace qrx

#else

namespace qrx {

// No SHA extensions on this architecture; CpuHasShaInstructions is false.
void Sha1CompressWithInstructions(std::uint32_t state[5], const std::uint8_t* blocks,
                                  std::size_t count) {
  Sha1CompressPortable(state, blocks, count);
}

}  // namespace qrx

#endif
