// UTF-8 to code page 1252, one character at a time, naming each character
// that does not fit with its line.
#include "qrxsfx/script_encoding.h"

#include <cstdio>

#include "foundation/code_page_tables.h"
#include "foundation/text_convert.h"

namespace qrxsfx {
namespace {

// One UTF-8 sequence at `i`: its code point and length, or false.
bool NextCodePoint(std::string_view s, std::size_t i, char32_t& c, std::size_t& length) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    c = lead;
    length = 1;
    return true;
  }
  if (lead < 0xC2 || lead > 0xF4) return false;
  length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > s.size()) return false;
  c = lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return c >= kSmallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

std::string Describe(std::string_view utf8, char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
  return "\"" + std::string(utf8) + "\" (" + code + ")";
}

}  // namespace

EncodedScript EncodeScript(std::string_view utf8) {
  EncodedScript result;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  std::size_t line = 1;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    std::size_t length;
    if (!NextCodePoint(utf8, i, c, length)) {
      result.problems.push_back({line, "the script is not UTF-8 text here"});
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    const std::string_view written = utf8.substr(i, length);
    i += length;
    if (c == u'\n') ++line;
    if ((c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0x7F && c < 0xA0)) {
      result.problems.push_back({line, "control character " + Describe(written, c) + " in the script"});
      continue;
    }
    const int byte = c > 0xFFFF ? -1 : qrx::CodePageByteOf(qrx::kCodePage1252, static_cast<char16_t>(c));
    if (byte < 0) {
      result.problems.push_back({line, Describe(written, c) + " has no place in code page 1252, in which the "
                                       "module reads its script"});
      continue;
    }
    result.bytes += static_cast<char>(byte);
  }
  if (result.bytes.size() > kMaxScriptBytes) {
    result.problems.push_back({0, "the script takes " + std::to_string(result.bytes.size()) +
                                  " bytes; the module reads at most " + std::to_string(kMaxScriptBytes)});
  }
  return result;
}

std::u16string ScriptTextOf(std::string_view commentBytes) {
  std::u16string text;
  qrx::AnsiToWide(commentBytes, text);
  return text;
}

}  // namespace qrxsfx
