// Canonical Huffman table construction (RFC 1951, 3.2.2) into multi-level lookup
// tables indexed by input bits taken least-significant first.
#include "engine/decoding_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace qrx {
namespace {

constexpr unsigned kMaxCodeLength = 16;
constexpr unsigned kMaxSymbols = 320;

constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) r |= ((i >> bit) & 1) << (7 - bit);
    table[i] = static_cast<std::uint8_t>(r);
  }
  return table;
}();

// The low `count` (1..16) bits of value in reverse order.
unsigned ReverseBits(unsigned value, unsigned count) {
  const unsigned reversed16 = kReversedBytes[value & 0xFF] << 8 | kReversedBytes[(value >> 8) & 0xFF];
  return reversed16 >> (16 - count);
}

// Everything the recursive fill needs, sorted by (length, symbol) with each
// symbol's canonical code (most significant bit first).
struct CodeSet {
  std::uint8_t lengths[kMaxSymbols];
  std::uint32_t codes[kMaxSymbols];
  DecodingEntry leaves[kMaxSymbols];  // each code's entry without its bits (LeafEntry)
  unsigned used = 0;
  unsigned simpleCount = 0;
  const std::uint16_t* bases = nullptr;
  const std::uint8_t* extraBits = nullptr;
  unsigned cutLength = 0;      // end-of-block length a level may not extend past; 0: none
  bool countExtraBits = false;  // a length or distance entry's bits take its extra bits too
  bool incomplete = false;     // some entries stay invalid
  DecodingEntry* entries = nullptr;  // null on the sizing pass
  std::uint32_t nextFree = 0;
};

// A symbol's entry, but for the bits its code takes at its level: those are
// added where the code is placed. Made while the symbols are sorted, in symbol
// order, where its tests are predictable.
DecodingEntry LeafEntry(const CodeSet& set, unsigned symbol) {
  if (symbol < set.simpleCount) {
    if (symbol < 256) return MakeEntry(kOpLiteral, 0, symbol) | (set.countExtraBits ? kEntryLiteral : 0);
    if (symbol == 256) return MakeEntry(kOpEndOfBlock, 0, 0);
    return MakeEntry(kOpInvalid, 0, 0);
  }
  const unsigned index = symbol - set.simpleCount;
  const unsigned extra = set.extraBits[index];
  if (extra > kOpMaxExtraBits) return MakeEntry(kOpInvalid, 0, 0);
  return MakeEntry(extra, set.countExtraBits ? extra : 0, set.bases[index]);
}

// Width of the sub-table for a group of codes (ending before `last`) that share
// `depth` leading bits: wide enough for the longest of them, the last in sorted
// order, unless the end-of-block cut stops it earlier.
unsigned SubTableWidth(const CodeSet& set, unsigned last, unsigned depth) {
  unsigned width = set.lengths[last - 1] - depth;
  if (set.cutLength > depth && set.cutLength < depth + width) width = set.cutLength - depth;
  return width;
}

// Fills the primary level (2^width entries) with the codes [0, end) of at most
// `width` bits, in sorted order. The table grows one bit of code length at a
// time: doubling repeats every shorter code in the new half (a code of l bits
// takes every entry whose low l bits are its reversed code), and the codes of
// the new length then take their one entry each. Entries no code takes stay
// invalid. Returns the first code longer than `width`.
unsigned FillPrimaryLevel(CodeSet& set, unsigned width, unsigned end) {
  DecodingEntry* const entries = set.entries;
  entries[0] = MakeEntry(kOpInvalid, 0, 0);
  unsigned i = 0;
  for (unsigned length = 1, size = 1; length <= width; ++length, size *= 2) {
    std::memcpy(entries + size, entries, size * sizeof(DecodingEntry));
    for (; i < end && set.lengths[i] == length; ++i) {
      entries[ReverseBits(set.codes[i], length)] = set.leaves[i] + length;
    }
  }
  return i;
}

// Fills the table at `base` (2^width entries) for codes [first, last), which share
// their first `depth` bits; longer codes go into sub-tables placed at nextFree.
void FillLevel(CodeSet& set, std::uint32_t base, unsigned width, unsigned depth, unsigned first,
               unsigned last) {
  const unsigned size = 1u << width;
  const unsigned levelEnd = depth + width;
  unsigned i = first;
  if (set.entries && depth == 0) {
    i = FillPrimaryLevel(set, width, last);
  } else if (set.entries && set.incomplete) {  // a complete code covers every entry
    for (unsigned e = 0; e < size; ++e) set.entries[base + e] = MakeEntry(kOpInvalid, 0, 0);
  }
  while (i < last) {
    const unsigned length = set.lengths[i];
    if (length <= levelEnd) {
      const unsigned bits = length - depth;
      if (set.entries) {
        const unsigned low = ReverseBits(set.codes[i] & ((1u << bits) - 1), bits);
        const DecodingEntry entry = set.leaves[i] + bits;
        for (unsigned index = low; index < size; index += 1u << bits) {
          set.entries[base + index] = entry;
        }
      }
      ++i;
      continue;
    }
    // Codes longer than this level sharing its next `width` bits form one group.
    const std::uint32_t prefix = set.codes[i] >> (length - levelEnd);
    unsigned groupEnd = i + 1;
    while (groupEnd < last && set.lengths[groupEnd] > levelEnd &&
           (set.codes[groupEnd] >> (set.lengths[groupEnd] - levelEnd)) == prefix) {
      ++groupEnd;
    }
    const unsigned subWidth = SubTableWidth(set, groupEnd, levelEnd);
    const std::uint32_t subBase = set.nextFree;
    set.nextFree += 1u << subWidth;
    if (set.entries) {
      const unsigned index = ReverseBits(prefix & (size - 1), width);
      set.entries[base + index] = MakeEntry(kOpLiteral + subWidth, width, subBase);
    }
    FillLevel(set, subBase, subWidth, levelEnd, i, groupEnd);
    i = groupEnd;
  }
}

TableResult Build(const std::uint8_t* lengths, unsigned count, unsigned simpleCount,
                  const std::uint16_t* bases, const std::uint8_t* extraBits, bool cutAtEndOfBlock,
                  DecodingTable** tableOut, int* bitWidth) {
  *tableOut = nullptr;
  if (count > kMaxSymbols) return TableResult::kBad;
  unsigned lengthCounts[kMaxCodeLength + 1] = {};
  for (unsigned s = 0; s < count; ++s) {
    if (lengths[s] > kMaxCodeLength) return TableResult::kBad;
    ++lengthCounts[lengths[s]];
  }
  if (lengthCounts[0] == count) {  // no codes at all: an empty table
    *bitWidth = 0;
    return TableResult::kComplete;
  }
  // Over-subscription: the codes of each length must fit in what is left.
  int left = 1;
  unsigned shortest = 0;
  unsigned longest = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    left = left * 2 - static_cast<int>(lengthCounts[length]);
    if (left < 0) return TableResult::kBad;
    if (lengthCounts[length] != 0) {
      if (shortest == 0) shortest = length;
      longest = length;
    }
  }
  const bool incomplete = left > 0;

  CodeSet set;
  set.simpleCount = simpleCount;
  set.bases = bases;
  set.extraBits = extraBits;
  set.incomplete = incomplete;
  set.countExtraBits = !cutAtEndOfBlock;  // the decoder's tables
  // Sort by (length, symbol) and give each its canonical code.
  unsigned offsets[kMaxCodeLength + 2] = {};
  std::uint32_t nextCode[kMaxCodeLength + 2] = {};
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    offsets[length + 1] = offsets[length] + lengthCounts[length];
    code = (code + (length > 1 ? lengthCounts[length - 1] : 0)) << 1;
    nextCode[length] = code;
  }
  for (unsigned s = 0; s < count; ++s) {
    const unsigned length = lengths[s];
    if (length == 0) continue;
    const unsigned slot = offsets[length]++;
    set.lengths[slot] = static_cast<std::uint8_t>(length);
    set.codes[slot] = nextCode[length]++;
    set.leaves[slot] = LeafEntry(set, s);
  }
  set.used = count - lengthCounts[0];

  unsigned width = static_cast<unsigned>(*bitWidth);
  // The decoder's tables keep the wanted width: when every code is shorter,
  // the table is filled at the longest length and then repeated up to it.
  const unsigned keptWidth = cutAtEndOfBlock ? 0 : width;
  if (width > longest) width = longest;
  if (cutAtEndOfBlock && width < shortest) width = shortest;
  if (cutAtEndOfBlock && count > 256 && lengths[256] != 0) {
    set.cutLength = lengths[256];
    if (width > set.cutLength) width = set.cutLength;
  }
  const unsigned tableWidth = width < keptWidth ? keptWidth : width;

  // The allocation: with every code in the primary level, just that level.
  // Otherwise the decoder's tables have one level of sub-tables, each for at
  // least one code longer than the width and of at most 2^(longest - width)
  // entries, which bounds them without a sizing pass; other tables are sized
  // first.
  std::uint32_t entryCount = 1u << tableWidth;
  if (longest > width) {
    unsigned longCodes = 0;
    for (unsigned length = width + 1; length <= longest; ++length) longCodes += lengthCounts[length];
    entryCount = cutAtEndOfBlock ? 0 : (1u << width) + (longCodes << (longest - width));
    if (entryCount == 0 || entryCount > 65536) {
      set.nextFree = 1u << width;
      FillLevel(set, 0, width, 0, 0, set.used);
      entryCount = set.nextFree;
      if (entryCount > 65536) return TableResult::kBad;  // links are 16-bit indexes
    }
  }
  void* block = std::malloc(sizeof(DecodingTable) + sizeof(DecodingEntry) * entryCount);
  if (block == nullptr) return TableResult::kNoMemory;
  auto* table = static_cast<DecodingTable*>(block);
  table->entries = reinterpret_cast<DecodingEntry*>(static_cast<unsigned char*>(block) +
                                                    sizeof(DecodingTable));
  set.entries = table->entries;
  set.nextFree = 1u << width;
  FillLevel(set, 0, width, 0, 0, set.used);
  table->entryCount = std::max<std::uint32_t>(set.nextFree, 1u << tableWidth);
  for (std::uint32_t filled = 1u << width; filled < (1u << tableWidth); filled *= 2) {
    std::memcpy(table->entries + filled, table->entries, filled * sizeof(DecodingEntry));
  }

  *tableOut = table;
  *bitWidth = static_cast<int>(tableWidth);
  return incomplete && longest > 1 ? TableResult::kIncomplete : TableResult::kComplete;
}

}  // namespace

TableResult BuildDecodingTable(const std::uint8_t* lengths, unsigned count, unsigned simpleCount,
                               const std::uint16_t* bases, const std::uint8_t* extraBits,
                               DecodingTable** tableOut, int* bitWidth) {
  return Build(lengths, count, simpleCount, bases, extraBits, true, tableOut, bitWidth);
}

TableResult BuildDecodingTableUncut(const std::uint8_t* lengths, unsigned count,
                                    unsigned simpleCount, const std::uint16_t* bases,
                                    const std::uint8_t* extraBits, DecodingTable** tableOut,
                                    int* bitWidth) {
  return Build(lengths, count, simpleCount, bases, extraBits, false, tableOut, bitWidth);
}

void FreeDecodingTable(DecodingTable* table) { std::free(table); }

}  // namespace qrx
