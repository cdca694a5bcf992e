// The per-method constants of Deflate (method 8) and Deflate64 (method 9), and the
// fixed-code tables cached per method for the rest of an engine run.
#pragma once
#include <cstdint>

#include "engine/decoding_table.h"

namespace qrx {

// Lengths and distances of one method, indexed by symbol - 257 and by distance code.
struct InflateMethod {
  std::uint16_t lengthBases[31];
  std::uint8_t lengthExtraBits[31];   // 99: invalid code (286, 287)
  std::uint8_t distanceExtraBits[32]; // 99: invalid code (30, 31 under Deflate)
};

extern const std::uint16_t kDistanceBases[32];
extern const std::uint8_t kCodeLengthOrder[19];

const InflateMethod& MethodTables(bool isDeflate64);

// Primary widths of the decoder's literal/length and distance tables, for the
// dynamic and the fixed codes alike: wide enough that nearly every code is one
// lookup, and the same for every block, so that the fast loop may index with
// constant masks. The decoder's tables are never narrower (decoding_table.h).
constexpr int kDecoderLiteralBits = 11;
constexpr int kDecoderDistanceBits = 9;

// The fixed literal/length and distance codes of RFC 1951, 3.2.6, as lookup tables.
struct FixedCodeTables {
  DecodingTable* literals = nullptr;
  DecodingTable* distances = nullptr;
  int literalBits = 0;
  int distanceBits = 0;
};

// The cached fixed tables of the method, built on first use. Returns kComplete,
// or the build result that failed (then nothing is cached).
TableResult GetFixedCodeTables(bool isDeflate64, const FixedCodeTables** tablesOut);

// Frees the cached fixed-code tables of both methods and marks the caches empty;
// the engine calls it at the end of every run.
void ReleaseFixedTables();

}  // namespace qrx
