// Native default sink (tools and tests without a dialog): lines go to
// standard error as UTF-8; there is nobody to answer a box, so it is cancelled.
#include "foundation/message_sink.h"

#include <cstdio>
#include <string>

namespace qrx {
namespace {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    // A high surrogate followed by a low one forms a single code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80. The index moves on inside the
    // expression so that the second half is not read again.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in for it.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class StderrSink final : public MessageSink {
 public:
  void AppendErrorLine(std::u16string_view line) override {
    std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
  }
  void PumpOneMessage() override {}
  int ShowBox(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override {
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    // Any style other than kBoxOk is answered with Cancel, so Retry is never returned and a caller
    // that repeats on Retry stops.
    return style == kBoxOk ? kBoxAnswerOk : kBoxAnswerCancel;
  }
};

}  // namespace

MessageSink& DefaultMessageSink() {
  // Built on the first call and shared by all later ones, so the reference stays valid until the
  // process exits.
  static StderrSink sink;
  return sink;
}

void SetDefaultSinkOwner(void*) {}

void SetDefaultSinkBoxFlags(std::uint32_t) {}

}  // namespace qrx
