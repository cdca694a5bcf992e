// Encodes the language file and appends it; the result is checked with the
// module's own search, so what is written is what the module will find.
#include "localisation/language_block_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/text_convert.h"
#include "localisation/language_block_search.h"
#include "localisation/language_markers.h"

namespace qrx {
namespace {

constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf16LeBom[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BeBom[] = {0xFE, 0xFF};

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&prefix)[N]) {
  return bytes.size() >= N && std::memcmp(bytes.data(), prefix, N) == 0;
}

// The returned function keeps a reference, not a copy, so the vector must outlive it; each caller
// here uses it up within a single search.
ReadAtFunction ReaderOver(const std::vector<std::uint8_t>& bytes) {
  return [&bytes](std::uint64_t position, std::uint8_t* buffer, std::size_t size) -> std::size_t {
    // Zero bytes tells the search that the file has ended, and leaving here keeps the subtraction
    // below from wrapping.
    if (position >= bytes.size()) return 0;
    const std::size_t count = std::min<std::size_t>(size, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, count);
    return count;
  };
}

// The marker's 13 characters as text.
std::u16string MarkerText() {
  const auto& marker = Markers().byte_marker;
  return std::u16string(marker.begin(), marker.end());
}

struct Encoded {
  std::vector<std::uint8_t> bytes;  // the block as written, its zero unit included
  bool utf16 = false;
  // Empty on success. It must be tested before the bytes are used, since a text found too long in
  // EncodeBytes leaves them partly filled.
  std::string problem;
};

Encoded EncodeWide(std::u16string text) {
  Encoded encoded;
  encoded.utf16 = true;
  if (text.find(u'\0') != std::u16string::npos) {
    encoded.problem = "the language file holds a zero character, where the module would stop reading it";
    return encoded;
  }
  // A text shorter than 13 units, even an empty one, compares unequal and gets the marker line
  // too.
  if (text.compare(0, kByteMarkerSize, MarkerText()) != 0) text = MarkerText() + u"\r\n" + text;
  // The added marker line (15 units) and the closing zero count towards the limit. At the full
  // 1048576 units the block takes 2097152 bytes, exactly what the reader fetches.
  if (text.size() + 1 > kBlockTextLimit) {
    encoded.problem = "the language file is longer than the module reads (1048575 characters)";
    return encoded;
  }
  text.push_back(u'\0');
  // Low byte first, as the reader joins them: '*' becomes 0x2A 0x00.
  for (char16_t unit : text) {
    encoded.bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    encoded.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return encoded;
}

Encoded EncodeBytes(std::span<const std::uint8_t> source) {
  Encoded encoded;
  if (std::find(source.begin(), source.end(), 0) != source.end()) {
    encoded.problem = "the language file holds a zero byte, where the module would stop reading it";
    return encoded;
  }
  const auto& marker = Markers().byte_marker;
  // The size is tested first, because std::equal would otherwise read past the end of a short
  // source.
  const bool hasMarker = source.size() >= marker.size() && std::equal(marker.begin(), marker.end(), source.begin());
  if (!hasMarker) {
    encoded.bytes.assign(marker.begin(), marker.end());
    encoded.bytes.push_back('\r');
    encoded.bytes.push_back('\n');
  }
  encoded.bytes.insert(encoded.bytes.end(), source.begin(), source.end());
  if (encoded.bytes.size() + 1 > kBlockTextLimit) {
    encoded.problem = "the language file is longer than the module reads (1048575 bytes)";
    return encoded;
  }
  encoded.bytes.push_back(0);
  return encoded;
}

// Picks the form: a UTF-16LE mark or valid UTF-8, which includes plain ASCII, leads to the wide
// form, and what remains goes out byte for byte.
Encoded Encode(std::span<const std::uint8_t> source) {
  if (StartsWith(source, kUtf16BeBom)) return {{}, false, "UTF-16 big-endian language files are not supported"};
  if (StartsWith(source, kUtf16LeBom)) {
    std::u16string text;
    // Starts behind the two mark bytes; a lone last byte is left out here and refused just below.
    for (std::size_t i = 2; i + 1 < source.size(); i += 2) {
      text.push_back(static_cast<char16_t>(source[i] | (source[i + 1] << 8)));
    }
    if (source.size() % 2 != 0) return {{}, true, "the UTF-16 language file has an odd number of bytes"};
    return EncodeWide(std::move(text));
  }
  // With the mark gone, a marker at the start of the text is recognised and not added twice.
  if (StartsWith(source, kUtf8Bom)) source = source.subspan(3);
  std::string_view view(reinterpret_cast<const char*>(source.data()), source.size());
  // A source with a zero byte falls through to EncodeBytes, which refuses it.
  if (view.find('\0') == std::string_view::npos && IsValidUtf8(view.data(), view.size())) {
    std::u16string text;
    if (Utf8ToWide(view, text)) return EncodeWide(std::move(text));
  }
  return EncodeBytes(source);
}

}  // namespace

PlacementResult AppendLanguageBlock(std::vector<std::uint8_t>& image, std::span<const std::uint8_t> source) {
  if (FindLanguageBlock(ReaderOver(image))) return {false, "the module already holds a language block"};
  Encoded encoded = Encode(source);
  if (!encoded.problem.empty()) return {false, encoded.problem};
  // Works on a copy, so a refusal below leaves the caller's image as it was.
  std::vector<std::uint8_t> placed = image;
  placed.insert(placed.end(), encoded.bytes.begin(), encoded.bytes.end());
  std::optional<LanguageBlockPlace> found = FindLanguageBlock(ReaderOver(placed));
  // The block must be found exactly where the old image ended and in the form written. The last
  // search block starts at 511 x 8176 = 4177936, so a byte marker is found up to offset 4186112,
  // but a UTF-16 one only up to 4177936 + 8160 = 4186096.
  if (!found || found->start != image.size() || found->utf16 != encoded.utf16) {
    return {false, "the module image is too large: the language block would lie beyond the module's search"};
  }
  image = std::move(placed);
  return {true, {}};
}

PlacementResult AppendLanguageSearchStop(std::vector<std::uint8_t>& image) {
  if (FindLanguageBlock(ReaderOver(image))) return {false, "the module already holds a language block"};
  const auto& stop = Markers().stop_signature;
  // Changes the image directly, since no later step can refuse.
  image.insert(image.end(), stop.begin(), stop.end());
  return {true, {}};
}

}  // namespace qrx
