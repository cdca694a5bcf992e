/*
 * Turns wide file names into byte paths and back, keeping bytes that are not valid UTF-8 as marked
 * units. PosixName takes a quick route for pure ASCII and otherwise converts the text between
 * marked units run by run. WideFromPosixName decodes strictly, one character at a time, and marks
 * a byte whenever decoding fails.
 */
#include "foundation/disk_file_name_posix.h"

#include <cstdint>

#include "foundation/text_convert.h"

namespace qrx {
namespace {

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// Most names are ASCII, whose UTF-8 is the same units as bytes.
bool AsciiName(const char16_t* name, std::string& path) {
  const char16_t* end = name;
  while (*end != 0 && *end < 0x80) ++end;
  if (*end != 0) return false;
  path.resize(static_cast<std::size_t>(end - name));
  for (std::size_t i = 0; i < path.size(); ++i) path[i] = name[i] == u'\\' ? '/' : static_cast<char>(name[i]);
  return true;
}

}  // namespace

std::string PosixName(const char16_t* name) {
  std::string path;
  if (AsciiName(name, path)) return path;
  const char16_t* run = name;
  const char16_t* next = name;
  for (;; ++next) {
    // A low surrogate after a high one is half of a pair, never an escape.
    bool escaped = IsEscapedByte(*next) && !(next > name && next[-1] >= 0xD800 && next[-1] <= 0xDBFF);
    if (*next != 0 && !escaped) continue;
    WideToUtf8(std::u16string_view(run, next - run), path);
    if (*next == 0) break;
    path += static_cast<char>(*next - 0xDC00);
    run = next + 1;
  }
  // Done on bytes after conversion, which cannot hit part of a character: in UTF-8 the bytes of a
  // non-ASCII character, like the restored ones, are 0x80 or above.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::u16string WideFromPosixName(const char* name) {
  std::u16string out;
  const auto* next = reinterpret_cast<const unsigned char*>(name);
  while (*next != 0) {
    std::uint32_t c = *next;
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    // Clearing `extra` also ends the loop, so nothing is read past a terminating zero inside a
    // cut-off sequence. The bytes E9 61 give U+DCE9, then "a".
    for (int i = 1; i <= extra; ++i) {
      if ((next[i] & 0xC0) != 0x80) extra = 0;
    }
    std::uint32_t code = c;
    if (extra > 0) {
      code = c & (0x3F >> extra);
      for (int i = 1; i <= extra; ++i) code = (code << 6) | (next[i] & 0x3F);
      // Overlong forms, encoded surrogates and values above U+10FFFF are not UTF-8.
      static const std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
      if (code < kMinimum[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) extra = 0;
    }
    if (extra == 0 && c >= 0x80) {
      out += static_cast<char16_t>(0xDC00 + c);
      ++next;
      continue;
    }
    if (extra == 0) code = c;
    next += 1 + extra;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving 0xD83D here and 0xDE00 below.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

}  // namespace qrx
