// Pure conversions between the script's texts, HTML documents and plain text.
#include "installer/html_text.h"

#include <string_view>

#include "foundation/text_convert.h"

namespace qrx {
namespace {

// Converts script texts in both directions by scanning them once from left to right, without a
// real HTML parser. One test, whether a closing tag occurs, decides how a text is treated:
// BuildHtmlDocument uses it to choose whether line ends and spaces need markup, and
// HtmlToPlainText to choose whether line ends and entities are folded away. Tags are dropped from
// plain renderings whatever that test says.
constexpr std::size_t kTagSearchEnd = 20;     // ">" at offsets 2..19 from "<"
constexpr std::size_t kEntitySearchSpan = 20;  // ";" within the 20 units from "&"

constexpr char16_t kDocumentHead[] =
    u"<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
constexpr char16_t kDefaultStyle[] = u"<style>body{font-family:\"Arial\";font-size:12;}</style>";

constexpr char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Whether `text` at `at` begins with the lower-case ASCII `word`, ignoring case.
bool StartsWithNoCase(const std::u16string& text, std::size_t at, std::u16string_view word) {
  // `at` must not exceed the text's length, since the unsigned subtraction would wrap round and
  // let the loop read past the end.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (FoldAscii(text[at + i]) != word[i]) return false;
  }
  return true;
}

bool EndsWithSpace(const std::u16string& text) { return !text.empty() && text.back() == u' '; }

// Finds `word` (lower case) from `from` on, ignoring case; npos when absent.
std::size_t FindNoCase(const std::u16string& text, std::size_t from, std::u16string_view word) {
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    if (StartsWithNoCase(text, i, word)) return i;
  }
  return std::u16string::npos;
}

// Skips the tag that starts at `at` ("<"), appending the line breaks it stands
// for; returns the index after it.
std::size_t SkipTag(const std::u16string& text, std::size_t at, std::u16string& out) {
  // The match covers the whole tag, so a <br> with attributes or a slash is skipped without
  // leaving a line break.
  if (StartsWithNoCase(text, at, u"</p>")) out += u"\r\n\r\n";
  else if (StartsWithNoCase(text, at, u"<br>")) out += u"\r\n";
  if (StartsWithNoCase(text, at, u"<style>")) {
    std::size_t end = FindNoCase(text, at, u"</style>");
    // The 8 is the length of "</style>". A block that is never closed swallows the rest of the
    // text.
    return end == std::u16string::npos ? text.size() : end + 8;
  }
  std::size_t close = text.find(u'>', at);
  return close == std::u16string::npos ? text.size() : close + 1;
}

}  // namespace

bool LooksLikeHtml(const std::u16string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'<' || text[i + 1] != u'/') continue;
    for (std::size_t k = 2; k < kTagSearchEnd && i + k < text.size(); ++k) {
      if (text[i + k] == u'>') return true;
    }
  }
  return false;
}

std::u16string PlainTextToHtml(const std::u16string& document) {
  std::u16string out;
  out.reserve(document.size());
  std::size_t i = 0;
  while (i < document.size()) {
    std::size_t pairs = 0;
    while (i + 2 * pairs + 1 < document.size() && document[i + 2 * pairs] == u'\r' &&
           document[i + 2 * pairs + 1] == u'\n') {
      ++pairs;
    }
    if (pairs >= 2) {
      // Three CR LF pairs give two <br>; a single pair, handled below, stays a plain line end.
      for (std::size_t k = 1; k < pairs; ++k) out += u"<br>";
      i += 2 * pairs;
      continue;
    }
    if (pairs == 1) {
      out += u"\r\n";
      i += 2;
      continue;
    }
    // The look back is at the input, not the output, so three spaces become one space and two
    // &nbsp;.
    if (document[i] == u' ' && i > 0 && document[i - 1] == u' ') out += u"&nbsp;";
    else out += document[i];
    ++i;
  }
  return out;
}

std::u16string HtmlToPlainText(const std::u16string& text) {
  const bool isHtml = LooksLikeHtml(text);
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'<') {
      i = SkipTag(text, i, out);
      continue;
    }
    if (isHtml && (c == u'\r' || c == u'\n')) {
      // CR LF yields one space, because the LF finds the space that the CR has just added.
      if (!EndsWithSpace(out)) out += u' ';
      ++i;
      continue;
    }
    if (isHtml && c == u'&') {
      std::size_t end = text.find(u';', i);
      // For "&nbsp;" the distance is 5, so the entity is dropped. When no semicolon is near
      // enough, the "&" is kept as an ordinary character.
      if (end != std::u16string::npos && end - i < kEntitySearchSpan) {
        i = end + 1;
        continue;
      }
    }
    if (c == u' ' && EndsWithSpace(out)) {
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::u16string BuildHtmlDocument(const std::u16string& text) {
  std::u16string document = kDocumentHead;
  std::size_t start = 0;
  while (start < text.size() && text[start] == u' ') ++start;
  if (StartsWithNoCase(text, start, u"<html>")) {
    // The head already opens the document, so the text's own "<html>", 6 units long, is left out
    // along with the spaces before it.
    document.append(text, start + 6, std::u16string::npos);
  } else {
    document += kDefaultStyle;
    document += text;
    document += u"</html>";
  }
  // The test has to look at the text, not the document: the head's own "</head>" would make every
  // document count as HTML.
  return LooksLikeHtml(text) ? document : PlainTextToHtml(document);
}

std::string HtmlDocumentBytes(const std::u16string& text) {
  std::string bytes = "\xEF\xBB\xBF";
  WideToUtf8(BuildHtmlDocument(text), bytes);
  return bytes;
}

}  // namespace qrx
