// The marker search. Each block is tested at every offset where a pattern
// fits whole, the byte marker first, then the UTF-16 marker, then the stop
// signature; the first hit decides.
#include "localisation/language_block_search.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/text_convert.h"
#include "localisation/language_markers.h"

namespace qrx {
namespace {

static_assert(kSearchOverlap + 1 >= kWideMarkerSize && kSearchOverlap + 1 >= kByteMarkerSize,
              "the overlap holds every pattern but its last byte");
static_assert(kSearchOverlap < kSearchBlockSize, "each block moves the search forward");

template <std::size_t N>
bool PatternAt(const std::uint8_t* data, std::size_t size, std::size_t i, const std::array<std::uint8_t, N>& pattern) {
  return i + N <= size && std::memcmp(data + i, pattern.data(), N) == 0;
}

enum class Hit { kNone, kByteMarker, kWideMarker, kStop };

Hit TestBlock(const std::uint8_t* data, std::size_t size, std::size_t& offsetOut) {
  const LanguageMarkers& markers = Markers();
  for (std::size_t i = 0; i < size; ++i) {
    // Every pattern starts with '*' or 'Q': skip other bytes quickly.
    if (data[i] != markers.byte_marker[0] && data[i] != markers.stop_signature[0]) continue;
    offsetOut = i;
    if (PatternAt(data, size, i, markers.byte_marker)) return Hit::kByteMarker;
    if (PatternAt(data, size, i, markers.wide_marker)) return Hit::kWideMarker;
    if (PatternAt(data, size, i, markers.stop_signature)) return Hit::kStop;
  }
  return Hit::kNone;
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

}  // namespace

std::optional<LanguageBlockPlace> FindLanguageBlock(const ReadAtFunction& read) {
  std::vector<std::uint8_t> block(kSearchBlockSize);
  std::uint64_t start = 0;
  for (int blocks = 0; blocks < kSearchBlockLimit; ++blocks) {
    const std::size_t count = ReadFully(read, start, block.data(), block.size());
    std::size_t offset = 0;
    switch (TestBlock(block.data(), count, offset)) {
      case Hit::kByteMarker: return LanguageBlockPlace{start + offset, false};
      case Hit::kWideMarker: return LanguageBlockPlace{start + offset, true};
      case Hit::kStop: return std::nullopt;
      case Hit::kNone: break;
    }
    // A short block is the end of the file: there is nothing further to see.
    if (count < block.size()) return std::nullopt;
    start += count - kSearchOverlap;
  }
  return std::nullopt;
}

std::u16string ReadLanguageText(const ReadAtFunction& read, const LanguageBlockPlace& place) {
  std::vector<std::uint8_t> bytes(kBlockReadLimit);
  bytes.resize(ReadFully(read, place.start, bytes.data(), bytes.size()));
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
