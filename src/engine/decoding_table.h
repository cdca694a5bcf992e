// Multi-level lookup tables for the canonical Huffman codes of RFC 1951, as the
// Deflate and Deflate64 decoder (inflate.h) uses them. Building and freeing only;
// the decoder walks the entries itself.
#pragma once
#include <cstdint>

namespace qrx {

// One entry, packed in 32 bits:
//   bits 0-5   bits the entry consumes at its level (the code's length minus the
//              bits consumed by the levels above it, and in the decoder's tables
//              a length's or distance's extra bits; for a link, the level's
//              width), low so that the decoder can shift its bit buffer by the
//              entry itself
//   bit 7      in the decoder's tables, set on literals (kEntryLiteral): a 64-bit
//              shift ignores it, and so does a bit count kept mod 64
//   bits 8-15  operation (below)
//   bits 16-31 value: a literal, a base length or distance, or for a link the
//              index of the sub-table's first entry in the same entry array
using DecodingEntry = std::uint32_t;

// Operations.
constexpr unsigned kOpMaxExtraBits = 16;  // 0..16: length or distance, that many extra bits follow
constexpr unsigned kOpEndOfBlock = 31;
constexpr unsigned kOpLiteral = 32;
constexpr unsigned kOpLinkFirst = 33;     // 33..48: sub-table indexed by the next (op - 32) bits
constexpr unsigned kOpLinkLast = 48;
constexpr unsigned kOpInvalid = 99;

// The decoder tells its literals by this bit alone: one test of the low byte.
constexpr std::uint32_t kEntryLiteral = 0x80;

constexpr unsigned EntryBits(DecodingEntry entry) { return entry & 0x3F; }
constexpr unsigned EntryOp(DecodingEntry entry) { return (entry >> 8) & 0xFF; }
constexpr unsigned EntryValue(DecodingEntry entry) { return entry >> 16; }
constexpr DecodingEntry MakeEntry(unsigned op, unsigned bits, unsigned value) {
  return bits | (op << 8) | (value << 16);
}

// A table set: the primary table (2^width entries) first, its sub-tables after it,
// all in one allocation owned by whoever built it (free with FreeDecodingTable).
struct DecodingTable {
  DecodingEntry* entries;
  std::uint32_t entryCount;
};

// Results of BuildDecodingTable, in the order of their numbers 0 to 3.
enum class TableResult {
  kComplete,    // a complete code, or no code at all
  kIncomplete,  // code incomplete and longer than one bit (table still built)
  kBad,         // over-subscribed lengths or a length above 16
  kNoMemory,
};

// Builds the lookup tables for `count` code lengths (0 = symbol unused, at most 16).
// Symbols below `simpleCount` are literals (below 256) or the end of block (256);
// symbol s from `simpleCount` on takes its base from bases[s - simpleCount] and its
// extra-bit count from extraBits[s - simpleCount] (99 there marks an invalid code).
// `bitWidth` holds the wanted primary width and comes back as the width used: lowered
// to the longest length present, raised to the shortest, and, for more than 256
// symbols, cut so that no level extends past the end-of-block code's length.
// When every length is 0 the result is kComplete with *tableOut null and
// *bitWidth 0. On kComplete and kIncomplete *tableOut owns the table; on kBad
// and kNoMemory it is null.
TableResult BuildDecodingTable(const std::uint8_t* lengths, unsigned count, unsigned simpleCount,
                               const std::uint16_t* bases, const std::uint8_t* extraBits,
                               DecodingTable** tableOut, int* bitWidth);

// The same without the end-of-block cut: the decoder's own tables, whose bit reader
// never needs bits beyond a code, are one primary level and single sub-tables.
// Their length and distance entries consume their extra bits too: the entry's
// bits are the code's bits at its level plus op, so that one shift takes the
// code with its extra bits, which are the top op of those bits. Their width
// is the one asked for, neither lowered to the longest code (entries repeat
// instead) nor raised to the shortest (links instead), so that every block's
// tables have the same width. And their literals carry kEntryLiteral.
TableResult BuildDecodingTableUncut(const std::uint8_t* lengths, unsigned count,
                                    unsigned simpleCount, const std::uint16_t* bases,
                                    const std::uint8_t* extraBits, DecodingTable** tableOut,
                                    int* bitWidth);

// Releases a table set built by BuildDecodingTable; null is allowed.
void FreeDecodingTable(DecodingTable* table);

}  // namespace qrx
