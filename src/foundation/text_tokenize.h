// The two tokenizers: command-line arguments and comma-separated script
// values. Both read `line` from `position` (updated), end at the end of the
// view or at a zero unit, and return false when no token is left.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qrx {

// Skips blanks, then takes one argument: blanks outside quotes end it, a
// doubled quote gives one quote (inside or outside quotes), a single quote
// toggles quoting and is dropped. The position stays on the ending blank.
bool NextCommandLineToken(std::u16string_view line, std::size_t& position, std::u16string& token);

// A password switch ("-p..." or "/p...", either case), which texts shown or
// logged must not carry.
inline bool IsPasswordSwitchToken(std::u16string_view token) {
  return token.size() >= 2 && (token[0] == u'-' || token[0] == u'/') && (token[1] == u'p' || token[1] == u'P');
}

// Skips blanks, then takes characters up to an unquoted comma (consumed) or
// the end. Quotes work as above, commas inside quotes are kept, and two quotes
// that form the whole item give the empty item. Later blanks are kept.
bool NextListItem(std::u16string_view line, std::size_t& position, std::u16string& item);

}  // namespace qrx
