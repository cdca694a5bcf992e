// LZMA decoding of one ZIP member (method 14): the member's data starts with a
// 4-byte header (encoder version, properties size 5), the 5 properties bytes
// (lc/lp/pb and the dictionary size), then the range-coded stream. Input,
// output, progress, pumping and cancel go through the same InflateHost as
// Deflate; the window is not used (an LZMA member reaches no earlier member).
#pragma once
#include <cstdint>

#include "engine/inflate.h"

namespace qrx {

// Output is handed to FlushOutput in pieces of at most this many bytes, and
// progress, pumping and the cancel test follow every such amount of output.
constexpr std::size_t kLzmaPieceBytes = 65536;

// Decodes a member of `declaredSize` bytes, never more: the dictionary is
// bounded by that size whatever the properties claim, and grows with the
// output only. With `endMarker` (general purpose bit 1) the stream must end
// with its end marker right at the declared size; without it decoding stops at
// the size (an end marker there is accepted). Results: kOk, kBadData (bad or
// truncated data, a size that disagrees with the stream, or cancelled) and
// kNoMemory (the dictionary or the model could not be allocated).
InflateResult DecodeLzma(InflateHost& host, std::uint64_t declaredSize, bool endMarker);

// Decodes the engine's current member (ctx.memberSize, the local header's
// bit 1) through the same host as Inflate (ExtractionContext& ...).
InflateResult DecodeLzma(ExtractionContext& ctx);

}  // namespace qrx
