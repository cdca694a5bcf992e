// Character classes on single UTF-16 units.
#pragma once

#include <cstddef>
#include <string_view>

namespace qrx {

constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
constexpr char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Equal texts when ASCII letters are folded; every other unit must match exactly.
constexpr bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The system's upper case of one unit (covers letters beyond ASCII).
char16_t UpperChar(char16_t c);

}  // namespace qrx
