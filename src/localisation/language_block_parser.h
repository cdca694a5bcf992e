// The language block's text format: section lines (":STRINGS", ":DIALOG
// name", ":MENU name", ":DIRECTION word") and entry lines («KEY text»), read
// into keyed entries. The first line is the marker's own and is never read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrx {

constexpr std::size_t kMaxKeyBytes = 49;        // longer keys are cut
constexpr std::size_t kMaxEntryUnits = 65536;   // longer texts are cut
constexpr std::size_t kMaxSectionWord = 99;     // section and dialog names
constexpr std::size_t kKeySeparatorWithin = 99; // an entry's separator lies in its first 99 units

struct LanguageEntry {
  std::string key;      // prefix and name, e.g. "s:IDS_ERROR" or "$STARTDLG:IDOK"
  std::u16string text;  // escapes applied, trimmed and unquoted
};

struct ParsedLanguage {
  std::vector<LanguageEntry> entries;  // in the order of their lines
  bool is_rtl = false;                 // the last ":DIRECTION" line said "RTL"
};

// Reads every line after the first. Lines end at a carriage return or a line
// feed, and the text at its first zero unit. Malformed lines are skipped one
// by one; nothing in the text can make this fail.
ParsedLanguage ParseLanguageText(std::u16string_view text);

}  // namespace qrx
