/*
 * Runs CPUID detection on the first query and keeps the result in a function-local static that
 * both public functions read.
 */
#include "engine/crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qrx {
namespace {

struct CpuFeatures {
  bool aes = false;
  bool sha = false;
};

CpuFeatures Detect() {
  CpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
  const bool ssse3 = (ecx >> 9) & 1;
  const bool sse41 = (ecx >> 19) & 1;
  features.aes = ssse3 && sse41 && ((ecx >> 25) & 1);
  // __cpuid_count does not check that the leaf exists, so the maximum is tested first. It also
  // overwrites ecx, which is why the SSE bits were extracted earlier.
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    features.sha = ssse3 && sse41 && ((ebx >> 29) & 1);
  }
#endif
  return features;
}

const CpuFeatures& Features() {
  static const CpuFeatures features = Detect();
  return features;
}

}  // namespace

bool CpuHasAesInstructions() { return Features().aes; }
bool CpuHasShaInstructions() { return Features().sha; }

}  // namespace qrx
