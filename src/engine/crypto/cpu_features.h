// Which of the processor's cipher and hash instructions this process may use,
// asked once through CPUID. Other architectures report none.
#pragma once

namespace qrx {

// AES-NI (CPUID 1, ECX bit 25) together with SSE4.1 and SSSE3, which the
// instruction paths also use.
bool CpuHasAesInstructions();
// SHA extensions (CPUID 7, EBX bit 29) together with SSE4.1 and SSSE3.
bool CpuHasShaInstructions();

}  // namespace qrx
