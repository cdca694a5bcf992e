// CRC-32 by folding with carry-less multiplication (PCLMULQDQ), compiled for
// that instruction through function attributes and used only when CPUID
// reports it (foundation/cpu_features.h). Four 128-bit accumulators run over
// 64-byte strides, are folded into one, and the last 16 bytes of state plus
// the tail go through the tables.
//
// Folding: a block a = a_hi x^64 + a_lo followed by D bits of message is
// congruent to a_hi (x^(D+64) mod P) + a_lo (x^D mod P) placed D bits later.
// Blocks are bit-reflected (bit i of the 128-bit little-endian load is the
// coefficient of x^(127 - i)); multiplying two reflected 64-bit values gives
// a reflected 128-bit product that is one degree short, so the constants are
// x^(D+63) and x^(D-1) mod P, stored reflected in the upper 32 bits.
#include "foundation/crc32_clmul.h"

#include "foundation/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QRX_HAVE_CLMUL 1
#endif

namespace qrx::detail {

#ifdef QRX_HAVE_CLMUL
namespace {

// x^exponent mod P for the normal (unreflected) CRC-32 polynomial.
constexpr std::uint32_t XPowerModP(unsigned exponent) {
  std::uint64_t r = 1;
  for (unsigned i = 0; i < exponent; ++i) {
    r <<= 1;
    if (r & 0x100000000ull) r ^= 0x104C11DB7ull;
  }
  return static_cast<std::uint32_t>(r);
}

constexpr std::uint64_t Reflected(std::uint32_t poly) {
  std::uint32_t r = 0;
  for (int i = 0; i < 32; ++i) {
    if (poly & (1u << i)) r |= 1u << (31 - i);
  }
  return static_cast<std::uint64_t>(r) << 32;
}

struct FoldConstants {
  std::uint64_t forHigh;  // multiplies the low lane (a_hi)
  std::uint64_t forLow;   // multiplies the high lane (a_lo)
};

constexpr FoldConstants FoldBy(unsigned bits) {
  return {Reflected(XPowerModP(bits + 63)), Reflected(XPowerModP(bits - 1))};
}

constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold128 = FoldBy(128);

__attribute__((target("pclmul,sse2"))) inline __m128i Constants(FoldConstants k) {
  return _mm_set_epi64x(static_cast<long long>(k.forLow), static_cast<long long>(k.forHigh));
}

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
  __m128i hi = _mm_clmulepi64_si128(a, k, 0x00);
  __m128i lo = _mm_clmulepi64_si128(a, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

__attribute__((target("pclmul,sse2")))
std::uint32_t Crc32Clmul(std::uint32_t crc, const unsigned char* p, std::size_t length) {
  const __m128i k512 = Constants(kFold512);
  const __m128i k128 = Constants(kFold128);
  // The incoming state enters as the first 32 bits of the message.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load(p + 16);
  __m128i x2 = Load(p + 32);
  __m128i x3 = Load(p + 48);
  p += 64;
  length -= 64;
  while (length >= 64) {
    x0 = Fold(x0, k512, Load(p));
    x1 = Fold(x1, k512, Load(p + 16));
    x2 = Fold(x2, k512, Load(p + 32));
    x3 = Fold(x3, k512, Load(p + 48));
    p += 64;
    length -= 64;
  }
  x1 = Fold(x0, k128, x1);
  x2 = Fold(x1, k128, x2);
  x0 = Fold(x2, k128, x3);
  while (length >= 16) {
    x0 = Fold(x0, k128, Load(p));
    p += 16;
    length -= 16;
  }
  alignas(16) unsigned char state[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(state), x0);
  std::uint32_t folded = Crc32UpdateSliced(0, state, sizeof state);
  return Crc32UpdateSliced(folded, p, length);
}

#else

std::uint32_t Crc32Clmul(std::uint32_t crc, const unsigned char* p, std::size_t length) {
  return Crc32UpdateSliced(crc, p, length);
}

#endif

}  // namespace qrx::detail
