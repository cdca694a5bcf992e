// The preload-list field and the list's names.
#include "startup/preload_list.h"

#include "foundation/text_tokenize.h"

namespace qrx {
namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// The field needs no terminator, as eight digits fill it completely, so each loop is bounded by
// its size. "409600" and two zero bytes give 409600; "-5" and a field without digits give none.
std::optional<std::uint64_t> PreloadListOffset(const char* field) {
  if (field[0] == 'x') return std::nullopt;
  std::size_t i = 0;
  while (i < kPreloadFieldSize && IsCSpace(field[i])) ++i;
  bool negative = false;
  if (i < kPreloadFieldSize && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::uint64_t value = 0;  // at most eight digits: no overflow
  for (; i < kPreloadFieldSize && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  if (negative || value == 0) return std::nullopt;
  return value;
}

std::vector<std::u16string> PreloadListNames(const std::uint8_t* bytes, std::size_t count) {
  // The limit is even, so cutting there never splits a UTF-16 unit.
  if (count > kPreloadListMaxBytes) count = kPreloadListMaxBytes;
  std::u16string text;
  text.reserve(count / 2);
  // An odd last byte is dropped, because a unit needs both of its bytes, low byte first.
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  std::vector<std::u16string> names;
  std::size_t position = 0;
  std::u16string token;
  while (NextCommandLineToken(text, position, token)) names.push_back(token);
  return names;
}

}  // namespace qrx
