// A small printf subset over UTF-16, so both builds format alike.
#include "foundation/error_tracker_format.h"

#include <cstddef>

namespace qrx {
namespace {

void AppendPadded(std::u16string& out, std::u16string_view body, std::size_t width, bool left,
                  bool zero) {
  std::size_t pad = body.size() < width ? width - body.size() : 0;
  if (left) {
    out += body;
    out.append(pad, u' ');
    return;
  }
  if (zero && !body.empty() && body[0] == u'-') {
    out += u'-';
    out.append(pad, u'0');
    out += body.substr(1);
    return;
  }
  out.append(pad, zero ? u'0' : u' ');
  out += body;
}

std::u16string Digits(unsigned long long value, unsigned base) {
  std::u16string digits;
  do {
    unsigned d = static_cast<unsigned>(value % base);
    digits.insert(digits.begin(), static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10));
    value /= base;
  } while (value != 0);
  return digits;
}

}  // namespace

std::u16string FormatTrackerText(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  const FormatArg* next = args.begin();
  auto take = [&]() -> const FormatArg* { return next != args.end() ? next++ : nullptr; };

  for (std::size_t i = 0; i < format.size(); ++i) {
    char16_t c = format[i];
    if (c == u'\n') {
      if (i == 0 || format[i - 1] != u'\r') out += u'\r';
      out += c;
      continue;
    }
    if (c != u'%') {
      out += c;
      continue;
    }
    std::size_t start = i++;
    bool left = false, zero = false;
    for (; i < format.size() && (format[i] == u'-' || format[i] == u'0'); ++i) {
      if (format[i] == u'-') left = true; else zero = true;
    }
    std::size_t width = 0;
    for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i) {
      width = width * 10 + (format[i] - u'0');
      if (width > 4096) width = 4096;
    }
    while (i < format.size() && (format[i] == u'l' || format[i] == u'h')) ++i;
    if (i >= format.size()) {
      out += format.substr(start);
      break;
    }
    const FormatArg* arg = nullptr;
    switch (format[i]) {
      case u'%':
        out += u'%';
        break;
      case u's':
        arg = take();
        AppendPadded(out, arg && arg->IsText() ? arg->Text() : std::u16string_view{}, width, left, false);
        break;
      case u'd':
      case u'i': {
        arg = take();
        long long v = arg && !arg->IsText() ? arg->Number() : 0;
        std::u16string body = Digits(v < 0 ? 0ull - static_cast<unsigned long long>(v) : v, 10);
        if (v < 0) body.insert(body.begin(), u'-');
        AppendPadded(out, body, width, left, zero);
        break;
      }
      case u'u':
      case u'x': {
        arg = take();
        // %u and %x take the 32-bit value, as the C run time's wide printf does.
        auto v = static_cast<std::uint32_t>(arg && !arg->IsText() ? arg->Number() : 0);
        AppendPadded(out, Digits(v, format[i] == u'x' ? 16 : 10), width, left, zero);
        break;
      }
      default:
        out += format.substr(start, i - start + 1);
        break;
    }
  }
  return out;
}

}  // namespace qrx
