// Which optional instructions of the processor the fast paths may use: asked
// once through CPUID, for every caller (AES and SHA-1 in the engine's crypto,
// CRC-32 folding, the inflate fast loop). ForcePortableCode turns every answer
// off, so that tests and fuzz targets can run the portable paths on any
// machine. Other architectures report none.
#pragma once

namespace qrx {

// AES-NI (CPUID 1, ECX bit 25) together with SSE4.1 and SSSE3, which the
// instruction paths also use.
bool CpuHasAesInstructions();
// SHA extensions (CPUID 7, EBX bit 29) together with SSE4.1 and SSSE3.
bool CpuHasShaInstructions();
// Carry-less multiplication, PCLMULQDQ (CPUID 1, ECX bit 1).
bool CpuHasCarrylessMultiply();
// BMI2 (CPUID 7, EBX bit 8): shifts by any register and bit-field extraction.
bool CpuHasBmi2();

// With `force` set every question above answers false until it is cleared
// again. The dispatchers ask at each use, so the switch takes effect at once;
// only an AES key already expanded keeps the path it was expanded for.
void ForcePortableCode(bool force);

}  // namespace qrx
