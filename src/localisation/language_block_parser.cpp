// One line at a time: a section line changes the prefix that keys get, an
// entry line adds one entry, everything else is ignored.
#include "localisation/language_block_parser.h"

namespace qrx {
namespace {

bool IsLineEnd(char16_t unit) { return unit == u'\r' || unit == u'\n'; }
bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }
bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }

// Keys are byte texts. Every name in the identifier table is ASCII, so a
// unit outside ASCII becomes '?', which no name contains.
std::string KeyBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t unit : text) bytes.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return bytes;
}

// The word at the start of `text`: up to the first unit of code 32 or less, at
// most kMaxSectionWord units.
std::u16string_view LeadingWord(std::u16string_view text) {
  std::size_t end = 0;
  while (end < text.size() && end < kMaxSectionWord && text[end] > u' ') ++end;
  return text.substr(0, end);
}

std::u16string_view SkipBlanks(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

struct ParserState {
  std::string prefix = "s:";
  ParsedLanguage parsed;
};

// A line that starts with a colon. An unknown name changes nothing.
void ReadSectionLine(std::u16string_view line, ParserState& state) {
  std::u16string_view rest = line.substr(1);
  std::u16string_view name = LeadingWord(rest);
  // The name must end at a blank or the line end; a cut word never does.
  if (name.size() < rest.size() && rest[name.size()] > u' ') return;
  std::u16string_view argument = LeadingWord(SkipBlanks(rest.substr(name.size())));
  if (name == u"STRINGS") {
    state.prefix = "s:";
  } else if (name == u"DIALOG") {
    state.prefix = "$" + KeyBytes(argument) + ":";
  } else if (name == u"MENU") {
    state.prefix = "@" + KeyBytes(argument) + ":";
  } else if (name == u"DIRECTION") {
    state.parsed.is_rtl = argument == u"RTL";
  }
}

// The text after an entry's separator: escapes applied, at most
// kMaxEntryUnits units, trailing blanks removed, then one closing and one
// opening double quote.
std::u16string EntryText(std::u16string_view raw) {
  std::u16string text;
  for (std::size_t i = 0; i < raw.size() && text.size() < kMaxEntryUnits; ++i) {
    char16_t unit = raw[i];
    if (unit == u'\\' && i + 1 < raw.size()) {
      switch (raw[i + 1]) {
        case u'"': unit = u'"'; ++i; break;
        case u'\\': unit = u'\\'; ++i; break;
        case u'n': unit = u'\n'; ++i; break;
        case u'r': unit = u'\r'; ++i; break;
        case u't': unit = u'\t'; ++i; break;
        default: break;  // any other unit: the backslash stays
      }
    }
    text.push_back(unit);
  }
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  if (!text.empty() && text.back() == u'"') text.pop_back();
  if (!text.empty() && text.front() == u'"') text.erase(0, 1);
  return text;
}

// A line whose first unit is a letter and which has a blank or a comma in its
// first kKeySeparatorWithin units; other lines are not entries.
void ReadEntryLine(std::u16string_view line, ParserState& state) {
  std::size_t separator = 1;
  while (separator < line.size() && separator < kKeySeparatorWithin && !IsBlank(line[separator]) &&
         line[separator] != u',') {
    ++separator;
  }
  if (separator >= line.size() || separator >= kKeySeparatorWithin) return;
  std::string key = state.prefix + KeyBytes(line.substr(0, separator));
  if (key.size() > kMaxKeyBytes) key.resize(kMaxKeyBytes);
  state.parsed.entries.push_back({std::move(key), EntryText(SkipBlanks(line.substr(separator + 1)))});
}

}  // namespace

ParsedLanguage ParseLanguageText(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  ParserState state;
  std::size_t next = 0;
  // The first line is the marker's.
  while (next < text.size() && !IsLineEnd(text[next])) ++next;
  while (next < text.size()) {
    std::size_t end = next;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    std::u16string_view line = text.substr(next, end - next);
    next = end + 1;
    if (line.empty()) continue;
    if (line[0] == u':') ReadSectionLine(line, state);
    else if (IsAsciiLetter(line[0])) ReadEntryLine(line, state);
  }
  return std::move(state.parsed);
}

}  // namespace qrx
