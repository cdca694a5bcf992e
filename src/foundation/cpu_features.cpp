// CPUID asked once, directly rather than through __builtin_cpu_supports, whose
// run-time support adds about 5 KB to the module.
#include "foundation/cpu_features.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qrx {
namespace {

struct CpuFeatures {
  bool aes = false;
  bool sha = false;
  bool carrylessMultiply = false;
  bool bmi2 = false;
};

CpuFeatures Detect() {
  CpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
  const bool ssse3 = (ecx >> 9) & 1;
  const bool sse41 = (ecx >> 19) & 1;
  features.aes = ssse3 && sse41 && ((ecx >> 25) & 1);
  features.carrylessMultiply = (ecx >> 1) & 1;
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    features.sha = ssse3 && sse41 && ((ebx >> 29) & 1);
    features.bmi2 = (ebx >> 8) & 1;
  }
#endif
  return features;
}

// Detected on first use, so callers in other start-up code are safe too.
const CpuFeatures& Detected() {
  static const CpuFeatures features = Detect();
  return features;
}

std::atomic<bool> gPortableForced{false};

bool Allowed() { return !gPortableForced.load(std::memory_order_relaxed); }

}  // namespace

bool CpuHasAesInstructions() { return Detected().aes && Allowed(); }
bool CpuHasShaInstructions() { return Detected().sha && Allowed(); }
bool CpuHasCarrylessMultiply() { return Detected().carrylessMultiply && Allowed(); }
bool CpuHasBmi2() { return Detected().bmi2 && Allowed(); }

void ForcePortableCode(bool force) { gPortableForced.store(force, std::memory_order_relaxed); }

}  // namespace qrx
