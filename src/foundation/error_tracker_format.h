// The formatter the error tracker used before FormatText existed, kept as a
// thin forwarder for callers that still use it. New code calls FormatText
// (foundation/text_format.h) directly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qrx {

// One argument of a format: a wide text or a number.
class FormatArg {
 public:
  FormatArg(std::u16string_view text) : text_(text), is_text_(true) {}
  FormatArg(const char16_t* text) : text_(text ? text : u""), is_text_(true) {}
  FormatArg(const std::u16string& text) : text_(text), is_text_(true) {}
  FormatArg(int value) : number_(value) {}
  FormatArg(long value) : number_(value) {}
  FormatArg(long long value) : number_(value) {}
  FormatArg(unsigned value) : number_(static_cast<long long>(value)) {}
  FormatArg(unsigned long value) : number_(static_cast<long long>(value)) {}
  FormatArg(unsigned long long value) : number_(static_cast<long long>(value)) {}

  bool IsText() const { return is_text_; }
  std::u16string_view Text() const { return text_; }
  long long Number() const { return number_; }

 private:
  std::u16string_view text_;
  long long number_ = 0;
  bool is_text_ = false;
};

// FormatText of `format` with `args`.
std::u16string FormatTrackerText(std::u16string_view format, std::initializer_list<FormatArg> args);

}  // namespace qrx
