// Command-line and comma-list tokenizers.
#include "foundation/text_tokenize.h"

#include "foundation/text_char_class.h"

namespace qrx {
namespace {

// Both tokenizers build one token per call while moving the caller's position past what they used,
// so repeated calls with the same variable walk the line. Quoting starts afresh in each call, and
// an unclosed quote runs to the end.
bool AtEnd(std::u16string_view line, std::size_t i) { return i >= line.size() || line[i] == 0; }

void SkipBlanks(std::u16string_view line, std::size_t& i) {
  while (!AtEnd(line, i) && IsBlank(line[i])) ++i;
}

// Reads line[i] unchecked, so callers test AtEnd first.
bool IsDoubledQuote(std::u16string_view line, std::size_t i) {
  return line[i] == u'"' && !AtEnd(line, i + 1) && line[i + 1] == u'"';
}

}  // namespace

bool NextCommandLineToken(std::u16string_view line, std::size_t& position, std::u16string& token) {
  token.clear();
  SkipBlanks(line, position);
  if (AtEnd(line, position)) return false;
  bool quoted = false;
  while (!AtEnd(line, position)) {
    char16_t c = line[position];
    if (!quoted && IsBlank(c)) break;
    // Tested before the single quote, which would otherwise toggle twice and vanish: a""b gives
    // a"b.
    if (IsDoubledQuote(line, position)) {
      token.push_back(u'"');
      position += 2;
    } else if (c == u'"') {
      quoted = !quoted;
      ++position;
    } else {
      token.push_back(c);
      ++position;
    }
  }
  return true;
}

bool NextListItem(std::u16string_view line, std::size_t& position, std::u16string& item) {
  item.clear();
  SkipBlanks(line, position);
  if (AtEnd(line, position)) return false;
  // Without this case the loop would turn "" into one quote character.
  if (IsDoubledQuote(line, position) && (AtEnd(line, position + 2) || line[position + 2] == u',')) {
    position += 2;  // "" as the whole item: the empty item
  } else {
    bool quoted = false;
    while (!AtEnd(line, position) && (quoted || line[position] != u',')) {
      if (IsDoubledQuote(line, position)) {
        item.push_back(u'"');
        position += 2;
      } else if (line[position] == u'"') {
        quoted = !quoted;
        ++position;
      } else {
        item.push_back(line[position++]);
      }
    }
  }
  // Thus "a,,b" gives a, an empty item and b, while "a," gives only a.
  if (!AtEnd(line, position) && line[position] == u',') ++position;
  return true;
}

}  // namespace qrx
