// UTF-8 to the code page, one character at a time, naming each character
// that does not fit with its line. Code page 1252 uses the module's own
// table; the others go through code_page_text.h.
#include "qrxsfx/script_encoding.h"

#include <cstdio>
#include <map>
#include <optional>

#include "foundation/code_page_tables.h"
#include "foundation/text_convert.h"
#include "qrxsfx/code_page_text.h"

namespace qrxsfx {
namespace {

// One UTF-8 sequence at `i`: its code point and length, or false.
bool NextCodePoint(std::string_view s, std::size_t i, char32_t& c, std::size_t& length) {
  // i must lie inside s. When the result is false, c and length may be unset or half built and
  // must not be used.
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    c = lead;
    length = 1;
    return true;
  }
  // 0x80 to 0xBF continue a sequence, 0xC0 and 0xC1 could only begin overlong ones, and anything
  // above 0xF4 would pass U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return false;
  length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > s.size()) return false;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2 82
  // AC, c starts as 2, becomes 0x82 and ends as 0x20AC, the euro sign.
  c = lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as E0 80 80 for zero, and surrogates, which UTF-8 does not allow.
  return c >= kSmallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

std::string Describe(std::string_view utf8, char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // Control characters are given by code alone, since printing them could upset the message.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
  return "\"" + std::string(utf8) + "\" (" + code + ")";
}

// One finding per refused character (or per kind of problem), at the first
// line it stands on, naming the other lines: a script saved in the wrong
// encoding gives a handful of findings, not one per letter.
class Refusals {
 public:
  void Add(char32_t key, std::size_t line, const std::string& text) {
    auto [at, isNew] = index_.emplace(key, found_.size());
    if (isNew) {
      found_.push_back({line, text, {}});
      return;
    }
    Found& f = found_[at->second];
    if (line != f.line && (f.otherLines.empty() || f.otherLines.back() != line)) f.otherLines.push_back(line);
  }

  void AppendTo(std::vector<ScriptProblem>& problems) const {
    constexpr std::size_t kLinesNamed = 10;
    for (const Found& f : found_) {
      std::string message = f.text;
      if (!f.otherLines.empty()) {
        message += f.otherLines.size() == 1 ? " (also on line " : " (also on lines ";
        for (std::size_t i = 0; i < f.otherLines.size() && i < kLinesNamed; ++i) {
          message += (i ? ", " : "") + std::to_string(f.otherLines[i]);
        }
        // With 12 other lines, ten are named and "and 2 more" follows.
        if (f.otherLines.size() > kLinesNamed) message += " and " + std::to_string(f.otherLines.size() - kLinesNamed) + " more";
        message += ")";
      }
      problems.push_back({f.line, message});
    }
  }

 private:
  struct Found {
    std::size_t line;
    std::string text;
    std::vector<std::size_t> otherLines;
  };
  std::map<char32_t, std::size_t> index_;
  std::vector<Found> found_;
};

// Lies above U+10FFFF, so it cannot clash with the key of a decoded character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;  // the key of every byte that does not decode

}  // namespace

bool IsWritableCodePage(unsigned codePage) {
  switch (codePage) {
    case 874: case 932: case 936: case 949: case 950:
      return true;
    default:
      return codePage >= 1250 && codePage <= 1258;
  }
}

EncodedScript EncodeScript(std::string_view utf8, unsigned codePage) {
  EncodedScript result;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  Refusals refusals;
  std::size_t line = 1;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    std::size_t length;
    if (!NextCodePoint(utf8, i, c, length)) {
      refusals.Add(kNotUtf8, line, "the script is not UTF-8 text here; save it as UTF-8");
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    const std::string_view written = utf8.substr(i, length);
    i += length;
    if (c == u'\n') ++line;
    if ((c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0x7F && c < 0xA0)) {
      refusals.Add(c, line, "control character " + Describe(written, c) + " in the script");
      continue;
    }
    bool fits;
    if (codePage != kDefaultCodePage) {
      fits = EncodeInCodePage(codePage, written, result.bytes);
    } else {
      const int byte = c > 0xFFFF ? -1 : qrx::CodePageByteOf(qrx::kCodePage1252, static_cast<char16_t>(c));
      fits = byte >= 0;
      if (fits) result.bytes += static_cast<char>(byte);
    }
    if (!fits) {
      refusals.Add(c, line, Describe(written, c) + " has no place in code page " + std::to_string(codePage) +
                                ", in which the module reads its script");
    }
  }
  refusals.AppendTo(result.problems);
  if (result.bytes.size() > kMaxScriptBytes) {
    result.problems.push_back({0, "the script takes " + std::to_string(result.bytes.size()) +
                                  " bytes; the module reads at most " + std::to_string(kMaxScriptBytes)});
  }
  return result;
}

std::u16string ScriptTextOf(std::string_view commentBytes, unsigned codePage) {
  std::u16string text;
  commentBytes = commentBytes.substr(0, commentBytes.find('\0'));
  std::string utf8;
  if (codePage != kDefaultCodePage && DecodeCodePage(codePage, commentBytes, utf8)) {
    qrx::Utf8ToWide(utf8, text);
    return text;
  }
  for (char byte : commentBytes) {
    const auto b = static_cast<unsigned char>(byte);
    text += b < 0x80 ? static_cast<char16_t>(b) : qrx::kCodePage1252[b - 0x80];
  }
  return text;
}

std::string CommentBytesOf(std::u16string_view textAnsi) {
  const std::u16string text(textAnsi.substr(0, textAnsi.find(u'\0')));
  // Every unit of an ANSI text takes at most two bytes back (double-byte code pages).
  std::string bytes(2 * text.size() + 1, '\0');
  if (!qrx::WideToAnsi(text.c_str(), bytes.data(), bytes.size())) return {};
  bytes.resize(bytes.find('\0'));
  return bytes;
}

}  // namespace qrxsfx
