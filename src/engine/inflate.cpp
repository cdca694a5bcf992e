// Deflate / Deflate64 decoder: block headers, stored blocks and code tables here,
// codes in two loops over the same tables, output into the linear buffer of
// inflate_output.h. The fast loop (inflate_fast_loop.cpp) runs while enough
// input and output room are left: a 64-bit bit buffer refilled a word at a time
// and whole-word match copies. The careful path takes input a byte at a time,
// pads past the end of the input with zero bits it refuses to consume, and
// copies byte-exact up to the end of the output area.
#include "engine/inflate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/decoding_table.h"
#include "engine/inflate_fast_loop.h"
#include "engine/inflate_output.h"
#include "engine/inflate_tables.h"

namespace qrx {
namespace {

constexpr int kCodeLengthTableBits = 7;

inline std::uint64_t LowBits(std::uint64_t bits, unsigned count) {
  return bits & ((std::uint64_t{1} << count) - 1);
}

inline bool IsLink(unsigned op) { return op - kOpLinkFirst <= kOpLinkLast - kOpLinkFirst; }

// The block's result for the build of one of its tables. RFC 1951 leaves no
// code-length or literal/length code incomplete (the distance code is the
// caller's exception), and over-subscribed lengths make a code that cannot be
// built.
InflateResult ResultOfTable(TableResult table) {
  switch (table) {
    case TableResult::kComplete: return InflateResult::kOk;
    case TableResult::kIncomplete: return InflateResult::kBadData;
    case TableResult::kBad: return InflateResult::kBadCode;
    case TableResult::kNoMemory: return InflateResult::kNoMemory;
  }
  return InflateResult::kBadCode;
}

struct TableGuard {
  DecodingTable* table = nullptr;
  ~TableGuard() { FreeDecodingTable(table); }
};

class MemberDecoder {
 public:
  MemberDecoder(InflateHost& host, bool isDeflate64, std::uint8_t* workspace)
      : host_(host),
        method_(MethodTables(isDeflate64)),
        isDeflate64_(isDeflate64),
        out_(host, workspace, host.Window()) {}

  InflateResult Run();

 private:
  // Careful bit input. Bits above bitCount_ are zero or repeat the next input
  // bytes; past the end of the input zero bytes are appended and counted in
  // padBits_. With 8 bytes left in the piece, a word is taken at once, as the
  // fast loop takes it.
  void AppendByte();
  void Need(unsigned count) {
    if (bitCount_ >= count) return;
    if (inEnd_ - in_ >= 8) {
      bits_ |= inflate_copy::Load64(in_) << bitCount_;
      in_ += (63 - bitCount_) >> 3;
      bitCount_ |= 56;
      return;
    }
    while (bitCount_ < count) AppendByte();
  }
  bool Drop(unsigned count) {
    if (count + padBits_ > bitCount_) return false;  // would consume bits that are not there
    bits_ >>= count;
    bitCount_ -= count;
    return true;
  }
  bool ReadBits(unsigned count, unsigned* value) {
    Need(count);
    *value = static_cast<unsigned>(LowBits(bits_, count));
    return Drop(count);
  }
  // Decodes one code: its entry, and its value with the extra bits added (a
  // length or distance entry's bits count them too, decoding_table.h).
  bool DecodeCareful(const DecodingEntry* table, unsigned width, DecodingEntry* entryOut,
                     unsigned* valueOut);
  InflateResult Finish(InflateResult result);

  InflateResult StoredBlock();
  InflateResult FixedBlock();
  InflateResult DynamicBlock();
  InflateResult DecodeCodes(const DecodingEntry* literals, unsigned literalBits,
                            const DecodingEntry* distances, unsigned distanceBits);

  InflateHost& host_;
  const InflateMethod& method_;
  const bool isDeflate64_;
  InflateOutput out_;

  std::uint64_t bits_ = 0;
  unsigned bitCount_ = 0;
  unsigned padBits_ = 0;
  const std::uint8_t* in_ = nullptr;  // current piece of input [in_, inEnd_)
  const std::uint8_t* inEnd_ = nullptr;
  const std::uint8_t* pieceStart_ = nullptr;
  bool havePiece_ = false;   // a piece is outstanding (to give back from)
  bool inputDone_ = false;   // NextInput said the input has ended

  std::uint32_t codesLeft_ = kCodesPerPump;  // codes until the next pump and cancel test
  bool cancelled_ = false;
};

void MemberDecoder::AppendByte() {
  if (in_ == inEnd_ && !inputDone_) {
    if (host_.NextInput(&in_, &inEnd_)) {
      pieceStart_ = in_;
      havePiece_ = true;
    } else {
      in_ = inEnd_ = nullptr;
      havePiece_ = false;
      inputDone_ = true;
    }
  }
  if (in_ != inEnd_) {
    bits_ |= std::uint64_t{*in_++} << bitCount_;
  } else {
    padBits_ += 8;
  }
  bitCount_ += 8;
}

bool MemberDecoder::DecodeCareful(const DecodingEntry* table, unsigned width,
                                  DecodingEntry* entryOut, unsigned* valueOut) {
  Need(width);
  DecodingEntry entry = table[LowBits(bits_, width)];
  while (IsLink(EntryOp(entry))) {
    if (!Drop(EntryBits(entry))) return false;
    const unsigned subWidth = EntryOp(entry) - kOpLiteral;
    Need(subWidth);
    entry = table[EntryValue(entry) + LowBits(bits_, subWidth)];
  }
  const unsigned op = EntryOp(entry);
  if (op == kOpInvalid) return false;
  Need(EntryBits(entry));
  *valueOut = EntryValue(entry);
  if (op <= kOpMaxExtraBits) {
    *valueOut += static_cast<unsigned>(LowBits(bits_ >> (EntryBits(entry) - op), op));
  }
  if (!Drop(EntryBits(entry))) return false;
  *entryOut = entry;
  return true;
}

// Output decoded so far goes out and into the window. Whole input bytes still in
// the bit buffer go back to the input when they came from the current piece, so
// the caller sees exactly what the stream used.
InflateResult MemberDecoder::Finish(InflateResult result) {
  out_.Finish(result == InflateResult::kOk);
  if (havePiece_) {
    const std::size_t unused = padBits_ == 0 ? bitCount_ / 8 : 0;
    const std::size_t back = std::min<std::size_t>(unused, in_ - pieceStart_);
    host_.GiveBackInput(in_ - back);
  }
  return result;
}

InflateResult MemberDecoder::Run() {
  for (;;) {
    unsigned header;
    if (!ReadBits(3, &header)) return Finish(InflateResult::kBadData);  // BFINAL: 1 bit, BTYPE: 2 bits
    InflateResult result;
    switch (header >> 1) {
      case 0: result = StoredBlock(); break;
      case 1: result = FixedBlock(); break;
      case 2: result = DynamicBlock(); break;
      default: result = InflateResult::kBadCode; break;  // block type 3
    }
    if (result != InflateResult::kOk) return Finish(result);
    // A cancel seen inside the block ended it in the middle: never decode on from there.
    if (cancelled_ || host_.IsCancelRequested()) return Finish(InflateResult::kBadData);
    host_.OnProgress();
    if (header & 1) break;
  }
  return Finish(InflateResult::kOk);
}

InflateResult MemberDecoder::StoredBlock() {
  Drop(bitCount_ & 7);  // to the byte boundary: these bits are always real
  unsigned length, complement;
  if (!ReadBits(16, &length) || !ReadBits(16, &complement)) return InflateResult::kBadData;  // LEN, NLEN
  if (((length + complement) & 0xFFFF) != 0xFFFF) return InflateResult::kBadData;
  // Bytes already in the bit buffer come first, then whole runs from the input.
  while (length > 0 && bitCount_ >= 8) {
    const auto byte = static_cast<std::uint8_t>(bits_);
    if (!Drop(8)) return InflateResult::kBadData;
    out_.Put(byte);
    --length;
  }
  if (length > 0) bits_ = 0;  // the buffer is empty: what it repeated is copied below
  while (length > 0) {
    if (in_ == inEnd_) {
      if (inputDone_ || !host_.NextInput(&in_, &inEnd_)) {
        in_ = inEnd_ = nullptr;
        havePiece_ = false;
        inputDone_ = true;
        return InflateResult::kBadData;
      }
      pieceStart_ = in_;
      havePiece_ = true;
    }
    const std::size_t count = std::min(static_cast<std::size_t>(length), static_cast<std::size_t>(inEnd_ - in_));
    out_.Append(in_, count);
    in_ += count;
    length -= static_cast<unsigned>(count);
  }
  return InflateResult::kOk;
}

InflateResult MemberDecoder::FixedBlock() {
  const FixedCodeTables* fixed;
  const TableResult built = GetFixedCodeTables(isDeflate64_, &fixed);
  if (built != TableResult::kComplete) return ResultOfTable(built);
  return DecodeCodes(fixed->literals->entries, fixed->literalBits, fixed->distances->entries,
                     fixed->distanceBits);
}

InflateResult MemberDecoder::DynamicBlock() {
  unsigned literalCount, distanceCount, lengthCodeCount;
  if (!ReadBits(5, &literalCount) || !ReadBits(5, &distanceCount) ||
      !ReadBits(4, &lengthCodeCount)) {
    return InflateResult::kBadData;
  }
  literalCount += 257;   // HLIT
  distanceCount += 1;    // HDIST
  lengthCodeCount += 4;  // HCLEN

  std::uint8_t lengths[288 + 32] = {};
  for (unsigned i = 0; i < lengthCodeCount; ++i) {
    unsigned length;
    if (!ReadBits(3, &length)) return InflateResult::kBadData;
    lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
  }
  TableGuard lengthTable;
  int width = kCodeLengthTableBits;
  TableResult built =
      BuildDecodingTable(lengths, 19, 19, nullptr, nullptr, &lengthTable.table, &width);
  if (built != TableResult::kComplete) return ResultOfTable(built);
  if (lengthTable.table == nullptr) return InflateResult::kBadData;  // no code-length codes at all

  // The literal/length and distance code lengths, as one sequence.
  const unsigned total = literalCount + distanceCount;
  std::memset(lengths, 0, sizeof lengths);
  unsigned previous = 0;
  // The code-length code is complete and at most 7 bits long: one level, no
  // invalid entries, and a code with its repeat count fits in 14 bits.
  const DecodingEntry* const lengthEntries = lengthTable.table->entries;
  for (unsigned i = 0; i < total;) {
    Need(kCodeLengthTableBits + 7);
    const DecodingEntry entry = lengthEntries[LowBits(bits_, static_cast<unsigned>(width))];
    if (!Drop(EntryBits(entry))) return InflateResult::kBadData;
    const unsigned symbol = EntryValue(entry);
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      previous = symbol;
      continue;
    }
    unsigned repeat, value = 0;
    if (symbol == 16) {
      if (i == 0) return InflateResult::kBadData;  // nothing to repeat
      if (!ReadBits(2, &repeat)) return InflateResult::kBadData;
      repeat += 3;
      value = previous;
    } else if (symbol == 17) {
      if (!ReadBits(3, &repeat)) return InflateResult::kBadData;
      repeat += 3;
    } else {
      if (!ReadBits(7, &repeat)) return InflateResult::kBadData;
      repeat += 11;
    }
    if (i + repeat > total) return InflateResult::kBadData;
    std::memset(lengths + i, static_cast<int>(value), repeat);
    i += repeat;
    previous = value;
  }

  TableGuard literalTable;
  int literalBits = kDecoderLiteralBits;
  built = BuildDecodingTableUncut(lengths, literalCount, 257, method_.lengthBases,
                                  method_.lengthExtraBits, &literalTable.table, &literalBits);
  if (built != TableResult::kComplete) return ResultOfTable(built);
  if (literalTable.table == nullptr) return InflateResult::kBadData;  // no literal/length codes

  // An incomplete distance code is accepted; so is none at all, as RFC 1951 allows
  // for blocks of literals only: a distance decoded from it is then invalid.
  TableGuard distanceTable;
  int distanceBits = kDecoderDistanceBits;
  built = BuildDecodingTableUncut(lengths + literalCount, distanceCount, 0, kDistanceBases,
                                  method_.distanceExtraBits, &distanceTable.table, &distanceBits);
  if (built != TableResult::kComplete && built != TableResult::kIncomplete) {
    return ResultOfTable(built);
  }
  // No distance code: a table of the usual width in which every distance is invalid.
  DecodingEntry noDistances[1u << kDecoderDistanceBits];
  const DecodingEntry* distances = noDistances;
  if (distanceTable.table != nullptr) {
    distances = distanceTable.table->entries;
  } else {
    std::fill(std::begin(noDistances), std::end(noDistances), MakeEntry(kOpInvalid, 0, 0));
    distanceBits = kDecoderDistanceBits;
  }
  return DecodeCodes(literalTable.table->entries, literalBits, distances, distanceBits);
}

InflateResult MemberDecoder::DecodeCodes(const DecodingEntry* literals, unsigned literalBits,
                                         const DecodingEntry* distances, unsigned distanceBits) {
  const FastLoopTables tables{literals, distances};
  // The decoder's tables have its widths (decoding_table.h); were they to differ,
  // the careful path would take every code.
  const bool fastTables = literalBits == kDecoderLiteralBits && distanceBits == kDecoderDistanceBits;
  for (;;) {
    // ---- fast loop ----
    if (fastTables && padBits_ == 0 && static_cast<std::size_t>(inEnd_ - in_) >= kFastInputMargin) {
      // The loop stops at each whole piece, which goes out while it is hot,
      // and before the end of the output area, where the careful path takes over.
      out_.FlushWholePieces();
      std::uint8_t* const areaLimit = out_.End() - kFastOutputMargin;
      std::uint8_t* const outLimit = std::min(areaLimit, out_.NextFlushBoundary());
      FastLoopState state{in_,         inEnd_ - kFastInputMargin, bits_,         bitCount_,
                          out_.Next(), outLimit,                  out_.Lowest(), codesLeft_,
                          0,           0};
      const FastLoopOutcome outcome = RunFastLoop(state, tables);
      in_ = state.in;
      bits_ = LowBits(state.bits, state.count);
      bitCount_ = state.count;
      out_.Next() = state.out;
      codesLeft_ = state.codesLeft;
      switch (outcome) {
        case FastLoopOutcome::kLeft:
          if (state.out > outLimit && state.out <= areaLimit) continue;  // a piece to flush
          break;  // on with the careful path
        case FastLoopOutcome::kNeedsCarefulCopy:
          out_.CopyCareful(state.length, state.distance);
          continue;
        case FastLoopOutcome::kEndOfBlock: return InflateResult::kOk;
        case FastLoopOutcome::kBadData: return InflateResult::kBadData;
      }
    }

    // ---- careful path: one code ----
    if (codesLeft_ == 0) {
      host_.OnPumpMessages();
      if (host_.IsCancelRequested()) {
        cancelled_ = true;
        return InflateResult::kOk;
      }
      codesLeft_ = kCodesPerPump;
      continue;
    }
    DecodingEntry entry;
    unsigned value;
    if (!DecodeCareful(literals, literalBits, &entry, &value)) return InflateResult::kBadData;
    --codesLeft_;
    const unsigned op = EntryOp(entry);
    if (op == kOpLiteral) {
      out_.Put(static_cast<std::uint8_t>(value));
      continue;
    }
    if (op == kOpEndOfBlock) return InflateResult::kOk;
    const std::size_t length = value;
    if (!DecodeCareful(distances, distanceBits, &entry, &value)) return InflateResult::kBadData;
    out_.CopyCareful(length, value);
  }
}

}  // namespace

InflateResult Inflate(InflateHost& host, bool isDeflate64) {
  std::uint8_t* const workspace = host.Workspace();
  if (workspace == nullptr) return InflateResult::kNoMemory;
  MemberDecoder decoder(host, isDeflate64, workspace);
  return decoder.Run();
}

}  // namespace qrx
