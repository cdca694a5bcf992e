// Character classes on single UTF-16 units.
#pragma once

namespace qrx {

constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
constexpr char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The system's upper case of one unit (covers letters beyond ASCII).
char16_t UpperChar(char16_t c);

}  // namespace qrx
