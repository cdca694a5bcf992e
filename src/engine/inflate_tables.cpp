// Method constants (RFC 1951, 3.2.5, with the Deflate64 changes: length code 285
// is base 3 with 16 extra bits, distance codes 30 and 31 reach 64 KiB) and the
// per-run cache of fixed-code tables.
#include "engine/inflate_tables.h"

namespace qrx {
namespace {

// Supplies the constants of both methods and builds each method's fixed-code tables on first
// request. They stay in a two-slot cache, and callers get a pointer into it, so the tables must
// not be used after ReleaseFixedTables. A request after that builds them again.
constexpr InflateMethod kDeflate = {
    {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
     131, 163, 195, 227, 258, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99},
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13,
     13, 99, 99},
};

constexpr InflateMethod kDeflate64 = {
    {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
     131, 163, 195, 227, 3, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16, 99, 99},
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13,
     13, 14, 14},
};

// Indexed by isDeflate64; a null literals pointer marks a slot as empty.
FixedCodeTables gFixedCache[2];

}  // namespace

// Shared by both methods. With 14 extra bits, code 31 reaches 49153 + 16383 = 65536.
const std::uint16_t kDistanceBases[32] = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025,  1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};

const std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

const InflateMethod& MethodTables(bool isDeflate64) { return isDeflate64 ? kDeflate64 : kDeflate; }

TableResult GetFixedCodeTables(bool isDeflate64, const FixedCodeTables** tablesOut) {
  // The caller gets the slot even when building fails, so it must test the result before using the
  // tables.
  FixedCodeTables& cache = gFixedCache[isDeflate64 ? 1 : 0];
  *tablesOut = &cache;
  if (cache.literals != nullptr) return TableResult::kComplete;
  const InflateMethod& method = MethodTables(isDeflate64);
  std::uint8_t lengths[288];
  // All 288 symbols get a length, though 286 and 287 are invalid, because the code is complete
  // only with them: 144/256 + 112/512 + 24/128 + 8/256 = 1.
  for (unsigned s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  FixedCodeTables built;
  built.literalBits = kDecoderLiteralBits;
  TableResult result = BuildDecodingTableUncut(lengths, 288, 257, method.lengthBases,
                                               method.lengthExtraBits, &built.literals,
                                               &built.literalBits);
  if (result != TableResult::kComplete) {
    FreeDecodingTable(built.literals);
    return result;
  }
  // Likewise 32 codes of 5 bits fill the code space exactly; the method's extra bits of 99 mark
  // the invalid ones.
  for (unsigned s = 0; s < 32; ++s) lengths[s] = 5;
  built.distanceBits = kDecoderDistanceBits;
  result = BuildDecodingTableUncut(lengths, 32, 0, kDistanceBases, method.distanceExtraBits,
                                   &built.distances, &built.distanceBits);
  if (result != TableResult::kComplete) {
    FreeDecodingTable(built.literals);
    FreeDecodingTable(built.distances);
    return result;
  }
  // Stored only once both tables exist, so a non-null literals pointer vouches for the distances
  // too.
  cache = built;
  return TableResult::kComplete;
}

void ReleaseFixedTables() {
  for (FixedCodeTables& cache : gFixedCache) {
    FreeDecodingTable(cache.literals);
    FreeDecodingTable(cache.distances);
    // Without this the next request would return the freed tables.
    cache = FixedCodeTables{};
  }
}

}  // namespace qrx
