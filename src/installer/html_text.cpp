// Pure conversions between the script's texts, HTML documents and the plain
// rendering shown where no HTML engine is available.
#include "installer/html_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text_convert.h"
#include "foundation/text_number.h"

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

// Finds `word` (lower case) from `from` on, ignoring case; npos when absent.
std::size_t FindNoCase(const std::u16string& text, std::size_t from, std::u16string_view word) {
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    if (StartsWithNoCase(text, i, word)) return i;
  }
  return std::u16string::npos;
}

// ---- The plain rendering -------------------------------------------------

// The entities a script's author is likely to write; numeric references
// reach every other character. The names one after another, each ended by a
// zero, and their units in the same order (no table of views: an address
// and a relocation a name).
constexpr char kEntityNames[] =
    "amp\0lt\0gt\0quot\0apos\0nbsp\0copy\0reg\0trade\0ndash\0mdash\0hellip\0laquo\0raquo\0bull\0middot\0euro\0"
    "auml\0ouml\0uuml\0Auml\0Ouml\0Uuml\0szlig";
constexpr char16_t kEntityUnits[] = {
    u'&',      u'<',      u'>',      u'"',      u'\'',     u'\u00A0', u'\u00A9', u'\u00AE', u'\u2122', u'\u2013', u'\u2014', u'\u2026',
    u'\u00AB', u'\u00BB', u'\u2022', u'\u00B7', u'\u20AC', u'\u00E4', u'\u00F6', u'\u00FC', u'\u00C4', u'\u00D6', u'\u00DC', u'\u00DF',
};
static_assert([] {
  std::size_t names = 0;
  for (const char c : kEntityNames) names += c == '\0';
  return names;
}() == std::size(kEntityUnits), "one unit per entity name");

constexpr char16_t kBullet[] = u"\u2022 ";
constexpr std::size_t kMaxTagName = 16;

bool IsHtmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The text of a numeric or named reference between "&" and ";" ("#65",
// "#x41", "amp"), or nothing when it names no character.
std::optional<std::u16string> DecodeEntity(std::u16string_view name) {
  if (name.size() >= 2 && name[0] == u'#') {
    const bool hex = name[1] == u'x' || name[1] == u'X';
    std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char16_t c : digits) {
      std::uint32_t digit;
      if (IsAsciiDigit(c)) digit = c - u'0';
      else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
      else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
      else return std::nullopt;
      value = value * (hex ? 16 : 10) + digit;
      if (value > 0x10FFFF) return std::nullopt;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    if (value < 0x10000) return std::u16string(1, static_cast<char16_t>(value));
    value -= 0x10000;
    return std::u16string{static_cast<char16_t>(0xD800 + (value >> 10)), static_cast<char16_t>(0xDC00 + (value & 0x3FF))};
  }
  const char* entity = kEntityNames;
  for (const char16_t unit : kEntityUnits) {
    const std::string_view written(entity);
    if (std::equal(written.begin(), written.end(), name.begin(), name.end())) return std::u16string(1, unit);
    entity += written.size() + 1;
  }
  return std::nullopt;
}

enum class TagKind {
  kOther, kBlock, kPreformatted, kBreak, kListItem, kOrderedList, kUnorderedList, kBold, kHeading, kSkipContent
};

struct Tag {
  std::u16string name;  // lower case
  bool closing = false;
  std::size_t end = 0;  // the index after the tag's ">"
};

// The tag names that are not kOther and not headings, one after another,
// each ended by a zero, and their kinds in the same order. Not <head>: its
// end tag may be left out, and what it shows (title, style, script) is
// skipped on its own.
constexpr char kTagNames[] =
    "br\0li\0ol\0ul\0pre\0b\0strong\0style\0script\0title\0"
    "p\0div\0table\0tr\0hr\0blockquote\0dl\0dt\0dd\0center\0body\0html";
constexpr TagKind kTagNameKinds[] = {
    TagKind::kBreak,       TagKind::kListItem,    TagKind::kOrderedList, TagKind::kUnorderedList,
    TagKind::kPreformatted, TagKind::kBold,       TagKind::kBold,        TagKind::kSkipContent,
    TagKind::kSkipContent, TagKind::kSkipContent, TagKind::kBlock,       TagKind::kBlock,
    TagKind::kBlock,       TagKind::kBlock,       TagKind::kBlock,       TagKind::kBlock,
    TagKind::kBlock,       TagKind::kBlock,       TagKind::kBlock,       TagKind::kBlock,
    TagKind::kBlock,       TagKind::kBlock,
};
static_assert([] {
  std::size_t names = 0;
  for (const char c : kTagNames) names += c == '\0';
  return names;
}() == std::size(kTagNameKinds), "one kind per tag name");

TagKind KindOf(const std::u16string& name) {
  if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6') return TagKind::kHeading;
  const char* written = kTagNames;
  for (const TagKind kind : kTagNameKinds) {
    const std::string_view tag(written);
    if (std::equal(tag.begin(), tag.end(), name.begin(), name.end())) return kind;
    written += tag.size() + 1;
  }
  return TagKind::kOther;
}

// The tag that starts at `at` ("<" then a letter, "/" or "!"), or nothing
// when the "<" is an ordinary character.
std::optional<Tag> ReadTag(const std::u16string& text, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= text.size()) return std::nullopt;
  Tag tag;
  if (text[i] == u'/') {
    tag.closing = true;
    ++i;
  }
  if (i >= text.size() || !(IsAsciiLetter(text[i]) || text[i] == u'!')) return std::nullopt;
  while (i < text.size() && tag.name.size() < kMaxTagName && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]))) {
    tag.name += FoldAscii(text[i++]);
  }
  if (StartsWithNoCase(text, at, u"<!--")) {
    const std::size_t close = text.find(u"-->", at + 4);
    tag.end = close == std::u16string::npos ? text.size() : close + 3;
    return tag;
  }
  const std::size_t close = text.find(u'>', i);
  tag.end = close == std::u16string::npos ? text.size() : close + 1;
  return tag;
}

// The index after the closing tag of `name` from `from` on (its content is
// not shown), or the end of the text when it is never closed.
std::size_t SkipContentOf(const std::u16string& text, std::size_t from, const std::u16string& name) {
  const std::size_t closing = FindNoCase(text, from, u"</" + name);
  if (closing == std::u16string::npos) return text.size();
  const std::size_t close = text.find(u'>', closing);
  return close == std::u16string::npos ? text.size() : close + 1;
}

class PlainRenderer {
 public:
  explicit PlainRenderer(bool isHtml) : html_(isHtml) {}

  void Text(char16_t c) {
    if (html_ && preformatted_ > 0) return PreformattedText(c);
    if (html_ ? IsHtmlSpace(c) : c == u' ') {
      pendingSpace_ = true;
      return;
    }
    if (!html_ && c == u'\r') return;
    if (!html_ && c == u'\n') return PlainLineEnd();
    Put(std::u16string(1, c));
  }

  void Put(const std::u16string& units) {
    OpenLine();
    // A folded space goes with the words before it.
    if (pendingSpace_ && (!html_ || !LineEmpty())) Append(u" ", LineEmpty() ? bold_ > 0 : current_.back().bold);
    pendingSpace_ = false;
    Append(units, bold_ > 0);
  }

  void OnTag(const Tag& tag) {
    switch (KindOf(tag.name)) {
      case TagKind::kBreak:
        if (!tag.closing) LineBreak();
        return;
      case TagKind::kBlock:
        return BlockBreak();
      case TagKind::kPreformatted:
        BlockBreak();
        preformatted_ += tag.closing ? (preformatted_ > 0 ? -1 : 0) : 1;
        preformattedStart_ = !tag.closing;
        return;
      case TagKind::kOrderedList:
      case TagKind::kUnorderedList:
        BlockBreak();
        if (tag.closing) {
          if (!counters_.empty()) counters_.pop_back();
        } else {
          counters_.push_back(KindOf(tag.name) == TagKind::kOrderedList ? 0 : kBulletList);
        }
        return;
      case TagKind::kListItem:
        EndLine();
        if (!tag.closing) StartListItem();
        return;
      case TagKind::kHeading:
        BlockBreak();
        [[fallthrough]];
      case TagKind::kBold:
        bold_ += tag.closing ? (bold_ > 0 ? -1 : 0) : 1;
        return;
      case TagKind::kSkipContent:
      case TagKind::kOther:
        return;
    }
  }

  std::vector<TextLine> Finish() {
    EndLine();
    while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
    return std::move(lines_);
  }

 private:
  bool LineEmpty() const { return current_.empty(); }

  void Append(std::u16string_view units, bool bold) {
    if (current_.empty() || current_.back().bold != bold) current_.push_back(TextRun{std::u16string(), bold});
    current_.back().text += units;
  }

  // Content is about to start a line: a block before it stands apart.
  void OpenLine() {
    if (!LineEmpty()) return;
    if (gap_ && !lines_.empty() && !lines_.back().empty()) lines_.emplace_back();
    gap_ = false;
  }

  void EndLine() {
    pendingSpace_ = false;
    if (LineEmpty()) return;
    lines_.push_back(std::move(current_));
    current_.clear();
  }

  void BlockBreak() {
    EndLine();
    gap_ = true;
  }

  // <br>: ends the line, or gives an empty one; an HTML text keeps no more
  // than one empty line in a row.
  void LineBreak() {
    if (!LineEmpty()) return EndLine();
    pendingSpace_ = false;
    if (html_ && (lines_.empty() || lines_.back().empty())) return;
    lines_.emplace_back();
    gap_ = false;
  }

  // Inside <pre> the text keeps its own line ends and spaces; a line end
  // right after the start tag is not the text's.
  void PreformattedText(char16_t c) {
    const bool first = preformattedStart_;
    preformattedStart_ = false;
    if (c == u'\r') {
      preformattedStart_ = first;
      return;
    }
    if (c == u'\n') {
      if (!first) PlainLineEnd();
      return;
    }
    pendingSpace_ = false;
    Put(std::u16string(1, c));
  }

  void PlainLineEnd() {
    pendingSpace_ = false;
    if (!LineEmpty()) return EndLine();
    lines_.emplace_back();
  }

  void StartListItem() {
    OpenLine();
    std::u16string marker = kBullet;
    if (!counters_.empty() && counters_.back() != kBulletList) {
      ++counters_.back();
      // The counter only counts up from 0.
      marker = UIntToText(static_cast<std::uint32_t>(counters_.back()));
      marker += u". ";
    }
    Append(marker, false);
  }

  bool html_;
  std::vector<TextLine> lines_;
  TextLine current_;
  bool pendingSpace_ = false;
  bool gap_ = false;
  int bold_ = 0;
  int preformatted_ = 0;  // open <pre> tags
  bool preformattedStart_ = false;
  static constexpr int kBulletList = -1;
  std::vector<int> counters_;  // one per open list: the <ol>'s last number, or kBulletList for <ul>
};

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

std::vector<TextLine> HtmlToTextLines(const std::u16string& text) {
  const bool isHtml = LooksLikeHtml(text);
  PlainRenderer out(isHtml);
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'<') {
      if (std::optional<Tag> tag = ReadTag(text, i)) {
        i = tag->end;
        // A text that is not HTML has no end tags: only <style> hides the rest of it there.
        if (!tag->closing && KindOf(tag->name) == TagKind::kSkipContent && (isHtml || tag->name == u"style")) {
          i = SkipContentOf(text, i, tag->name);
          continue;
        }
        out.OnTag(*tag);
        continue;
      }
    }
    if (isHtml && c == u'&') {
      // Only the units the reference may span are searched, so a text full
      // of "&" costs no more than one pass.
      const std::size_t found = std::u16string_view(text).substr(i, kEntitySearchSpan).find(u';');
      if (found != std::u16string_view::npos) {
        const std::size_t end = i + found;
        if (std::optional<std::u16string> decoded = DecodeEntity(std::u16string_view(text).substr(i + 1, end - i - 1))) {
          out.Put(*decoded);
          i = end + 1;
          continue;
        }
      }
    }
    out.Text(c);
    ++i;
  }
  return out.Finish();
}

std::u16string HtmlToPlainText(const std::u16string& text) {
  std::u16string plain;
  bool first = true;
  for (const TextLine& line : HtmlToTextLines(text)) {
    if (!first) plain += u"\r\n";
    first = false;
    for (const TextRun& run : line) plain += run.text;
  }
  return plain;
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
