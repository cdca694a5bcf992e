// The marker search. Each block is tested offset by offset, the byte marker
// first, then the UTF-16 marker, then the stop signature; the first hit
// decides.
#include "localisation/language_block_search.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/text_convert.h"
#include "localisation/language_markers.h"

namespace qrx {
namespace {

static_assert(kSearchBlockStep + kWideMarkerSize <= kSearchBlockSize + kSearchLookAhead &&
                  kSearchBlockStep + kByteMarkerSize <= kSearchBlockSize,
              "every pattern starting in a block before the next block's start lies whole in what is read");

template <std::size_t N>
bool PatternAt(const std::uint8_t* data, std::size_t size, std::size_t i, const std::array<std::uint8_t, N>& pattern) {
  return i + N <= size && std::memcmp(data + i, pattern.data(), N) == 0;
}

enum class Hit { kNone, kByteMarker, kWideMarker, kStop };

// The offset of the next `byte` at or after `from`, or `size`.
std::size_t NextByte(const std::uint8_t* data, std::size_t size, std::size_t from, std::uint8_t byte) {
  if (from >= size) return size;
  const void* found = std::memchr(data + from, byte, size - from);
  return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) : size;
}

// The first hit at offsets up to `limit` (the UTF-16 marker up to
// `wideLimit`), each pattern only where it lies whole in the `size` bytes.
Hit TestBlock(const std::uint8_t* data, std::size_t size, std::size_t limit, std::size_t wideLimit,
              std::size_t& offsetOut) {
  const LanguageMarkers& markers = Markers();
  // Both markers start with '*' and the stop signature with 'Q': only
  // offsets holding one of them need the full tests.
  const std::uint8_t star = markers.byte_marker[0], q = markers.stop_signature[0];
  std::size_t nextStar = NextByte(data, size, 0, star);
  std::size_t nextQ = NextByte(data, size, 0, q);
  for (;;) {
    const std::size_t i = std::min(nextStar, nextQ);
    if (i >= size || i > std::max(limit, wideLimit)) return Hit::kNone;
    offsetOut = i;
    if (i <= limit && PatternAt(data, size, i, markers.byte_marker)) return Hit::kByteMarker;
    if (i <= wideLimit && PatternAt(data, size, i, markers.wide_marker)) return Hit::kWideMarker;
    if (i <= limit && PatternAt(data, size, i, markers.stop_signature)) return Hit::kStop;
    if (i == nextStar) nextStar = NextByte(data, size, i + 1, star);
    else nextQ = NextByte(data, size, i + 1, q);
  }
}

// Reads until `size` bytes are in or the file ends.
std::size_t ReadFully(const ReadAtFunction& read, std::uint64_t position, std::uint8_t* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    std::size_t count = read(position + total, buffer + total, size - total);
    if (count == 0) break;
    total += std::min(count, size - total);
  }
  return total;
}

// Reads from the block's start, at most kBlockReadLimit bytes, stopping early
// once the block's zero unit (a zero byte, or a zero 16-bit unit) is in.
std::vector<std::uint8_t> ReadBlockBytes(const ReadAtFunction& read, const LanguageBlockPlace& place) {
  constexpr std::size_t kPiece = 65536;
  static_assert(kBlockReadLimit % kPiece == 0 && kPiece % 2 == 0);
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < kBlockReadLimit) {
    const std::size_t have = bytes.size();
    bytes.resize(std::min(have + kPiece, kBlockReadLimit));
    const std::size_t count = ReadFully(read, place.start + have, bytes.data() + have, bytes.size() - have);
    bytes.resize(have + count);
    // Whole pieces are even, so a UTF-16 unit never spans two of them.
    const std::size_t step = place.utf16 ? 2 : 1;
    bool ended = count < kPiece;
    for (std::size_t i = have; !ended && i + step <= bytes.size(); i += step) {
      ended = bytes[i] == 0 && bytes[i + step - 1] == 0;
    }
    if (ended) break;
  }
  return bytes;
}

}  // namespace

std::optional<LanguageBlockPlace> FindLanguageBlock(const ReadAtFunction& read) {
  std::vector<std::uint8_t> block(kSearchBlockSize + kSearchLookAhead);
  for (int blocks = 0; blocks < kSearchBlockLimit; ++blocks) {
    const std::uint64_t start = static_cast<std::uint64_t>(blocks) * kSearchBlockStep;
    const std::size_t count = ReadFully(read, start, block.data(), block.size());
    // A block answers for the offsets up to the next block's start. The
    // last block tests the UTF-16 marker up to 32 bytes before its end, as
    // a block of 8192 bytes without the look-ahead would. Where the file
    // ends, everything left is tested.
    const bool last = blocks + 1 == kSearchBlockLimit;
    const bool fileEnds = count < block.size();
    std::size_t limit = kSearchBlockStep;
    std::size_t wideLimit = last ? kSearchBlockSize - 32 : kSearchBlockStep;
    if (fileEnds && !last) limit = wideLimit = count;
    std::size_t offset = 0;
    switch (TestBlock(block.data(), count, limit, wideLimit, offset)) {
      case Hit::kByteMarker: return LanguageBlockPlace{start + offset, false};
      case Hit::kWideMarker: return LanguageBlockPlace{start + offset, true};
      case Hit::kStop: return std::nullopt;
      case Hit::kNone: break;
    }
    if (fileEnds) return std::nullopt;  // nothing further to see
  }
  return std::nullopt;
}

std::u16string ReadLanguageText(const ReadAtFunction& read, const LanguageBlockPlace& place) {
  const std::vector<std::uint8_t> bytes = ReadBlockBytes(read, place);
  std::u16string text;
  if (place.utf16) {
    const std::size_t units = std::min(bytes.size() / 2, kBlockTextLimit);
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
      const auto unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      if (unit == 0) break;  // the block ends at its first zero unit
      text.push_back(unit);
    }
    return text;
  }
  // The conversion stops at the first zero byte; a code page never gives
  // more units than bytes, and the cut keeps that true whatever it does.
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  view = view.substr(0, view.find('\0'));
  AnsiToWide(view, text);
  if (text.size() > view.size()) text.resize(view.size());
  if (text.size() > kBlockTextLimit) text.resize(kBlockTextLimit);
  return text;
}

}  // namespace qrx
