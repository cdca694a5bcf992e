// The formatter: line-feed rewrite, then one pass over the format text.
#include "foundation/text_format.h"

#include <climits>

#include "foundation/text_char_class.h"

namespace qrx {
namespace {

// The largest buffer the formatter grows to (256 x 4^5) less its terminator.
constexpr std::size_t kMaxUnits = 262144 - 1;

std::u16string_view UpToZero(std::u16string_view text) {
  std::size_t zero = text.find(u'\0');
  return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// "\n" becomes "\r\n" unless a carriage return is already in front of it.
// "%s" needs no rewrite to "%ls": every s conversion takes wide text here.
std::u16string RewriteLineFeeds(std::u16string_view format) {
  std::u16string out;
  out.reserve(format.size() + 8);
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only line feeds in the format itself are rewritten; those inside an argument are written as
    // they come. Testing i == 0 first keeps format[i - 1] within the text.
    if (format[i] == u'\n' && (i == 0 || format[i - 1] != u'\r')) out.push_back(u'\r');
    out.push_back(format[i]);
  }
  return out;
}

// The flags, width and precision of one conversion. hasPrecision is kept apart from the number
// because a precision of 0 is not the same as none: for the value 0, "%.0d" writes no digits and
// "%d" writes "0".
struct Spec {
  bool left = false, zero = false, plus = false, space = false, alternate = false;
  std::size_t width = 0;
  bool hasPrecision = false;
  std::size_t precision = 0;
};

// Collects the result and silently drops what goes beyond kMaxUnits, so wide padding or long
// arguments cannot grow it past 262143 units.
class Writer {
 public:
  void Put(char16_t c) {
    if (out_.size() < kMaxUnits) out_.push_back(c);
  }
  void Put(std::u16string_view text) {
    for (char16_t c : text) Put(c);
  }
  void Pad(std::size_t n, char16_t c) {
    for (std::size_t i = 0; i < n; ++i) Put(c);
  }
  std::u16string Take() { return std::move(out_); }

 private:
  std::u16string out_;
};

// Room for the digits of any 64-bit value in base 8, 10 or 16.
constexpr std::size_t kDigitRoom = 24;

// Writes `value`'s digits at the end of `room`; returns where they start.
char16_t* Digits(std::uint64_t value, unsigned base, bool upper, char16_t* roomEnd) {
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  char16_t* p = roomEnd;
  do {
    *--p = digits[value % base];
    value /= base;
  } while (value != 0);
  return p;
}

void WriteNumber(Writer& w, const Spec& spec, char16_t conversion, const TextFormatArg* arg) {
  bool isSigned = conversion == u'd' || conversion == u'i';
  std::uint64_t magnitude = 0;
  bool negative = false;
  if (arg != nullptr && (arg->kind == TextFormatArg::Kind::kSigned || arg->kind == TextFormatArg::Kind::kUnsigned)) {
    if (isSigned && arg->kind == TextFormatArg::Kind::kSigned && arg->Signed() < 0) {
      negative = true;
      magnitude = 0 - static_cast<std::uint64_t>(arg->Signed());
    } else {
      magnitude = arg->value;
    }
    // %u of a negative 32-bit int prints its 32-bit pattern, as printf does.
    if (!isSigned && arg->kind == TextFormatArg::Kind::kSigned && arg->Signed() < 0 &&
        arg->Signed() >= INT32_MIN) {
      magnitude &= 0xFFFFFFFFu;
    }
  }
  unsigned base = (conversion == u'x' || conversion == u'X') ? 16 : (conversion == u'o' ? 8 : 10);
  char16_t room[kDigitRoom];
  const char16_t* first = Digits(magnitude, base, conversion == u'X', room + kDigitRoom);
  std::u16string_view digits(first, room + kDigitRoom - first);
  std::size_t zeros = 0;  // leading zeros a precision asks for
  if (spec.hasPrecision) {
    if (spec.precision == 0 && magnitude == 0) digits = {};
    if (digits.size() < spec.precision) zeros = spec.precision - digits.size();
  }
  std::u16string_view prefix;
  if (negative) {
    prefix = u"-";
  } else if (isSigned && spec.plus) {
    prefix = u"+";
  } else if (isSigned && spec.space) {
    prefix = u" ";
  } else if (spec.alternate && base == 16 && magnitude != 0) {
    prefix = conversion == u'X' ? u"0X" : u"0x";
  }
  std::size_t length = prefix.size() + zeros + digits.size();
  std::size_t pad = spec.width > length ? spec.width - length : 0;
  if (spec.left) {
    w.Put(prefix), w.Pad(zeros, u'0'), w.Put(digits), w.Pad(pad, u' ');
  } else if (spec.zero && !spec.hasPrecision) {
    w.Put(prefix), w.Pad(pad, u'0'), w.Put(digits);
  } else {
    w.Pad(pad, u' '), w.Put(prefix), w.Pad(zeros, u'0'), w.Put(digits);
  }
}

void WriteText(Writer& w, const Spec& spec, std::u16string_view text) {
  // Precision cuts the text before the width is applied: "%5.2s" of "abc" gives three spaces and
  // "ab".
  if (spec.hasPrecision && text.size() > spec.precision) text = text.substr(0, spec.precision);
  std::size_t pad = spec.width > text.size() ? spec.width - text.size() : 0;
  if (!spec.left) w.Pad(pad, spec.zero ? u'0' : u' ');
  w.Put(text);
  if (spec.left) w.Pad(pad, u' ');
}

// An s conversion's argument: wide text up to its first zero, narrow text
// widened unit for unit, a number in decimal.
void WriteTextArg(Writer& w, const Spec& spec, const TextFormatArg* arg) {
  std::u16string_view text;
  std::u16string widened;
  char16_t room[kDigitRoom + 1];
  if (arg != nullptr) {
    switch (arg->kind) {
      case TextFormatArg::Kind::kWide:
        text = UpToZero(arg->Wide());
        break;
      case TextFormatArg::Kind::kNarrow:
        for (char c : arg->Narrow()) {
          if (c == 0) break;
          widened.push_back(static_cast<unsigned char>(c));
        }
        text = widened;
        break;
      case TextFormatArg::Kind::kSigned:
      case TextFormatArg::Kind::kUnsigned: {
        const bool negative = arg->kind == TextFormatArg::Kind::kSigned && arg->Signed() < 0;
        char16_t* first = Digits(negative ? 0 - static_cast<std::uint64_t>(arg->Signed()) : arg->value,
                                 10, false, room + kDigitRoom + 1);
        if (negative) *--first = u'-';
        text = std::u16string_view(first, room + kDigitRoom + 1 - first);
        break;
      }
      case TextFormatArg::Kind::kNone:
        break;
    }
  }
  WriteText(w, spec, text);
}

// A width or precision given as "*": the next argument as an int.
long long StarValue(const TextFormatArg* arg) {
  if (arg == nullptr) return 0;
  if (arg->kind == TextFormatArg::Kind::kSigned) return arg->Signed();
  if (arg->kind == TextFormatArg::Kind::kUnsigned) return static_cast<long long>(arg->value & 0x7FFFFFFF);
  return 0;
}

std::size_t ReadCount(std::u16string_view f, std::size_t& i) {
  std::size_t n = 0;
  while (i < f.size() && IsAsciiDigit(f[i])) {
    // Growth stops once n reaches the limit, so a long run of digits cannot overflow, yet all of
    // them are still consumed. The return then caps the value: "99999999999" gives 262143.
    if (n < kMaxUnits) n = n * 10 + (f[i] - u'0');
    ++i;
  }
  return n < kMaxUnits ? n : kMaxUnits;
}

}  // namespace

std::u16string FormatTextList(std::u16string_view format, const TextFormatArg* args, std::size_t count) {
  const std::u16string f = RewriteLineFeeds(UpToZero(format));
  std::size_t next = 0;
  auto take = [&]() -> const TextFormatArg* { return next < count ? &args[next++] : nullptr; };
  Writer w;
  for (std::size_t i = 0; i < f.size();) {
    if (f[i] != u'%') {
      w.Put(f[i++]);
      continue;
    }
    std::size_t start = i++;
    if (i < f.size() && f[i] == u'%') {
      w.Put(u'%');
      ++i;
      continue;
    }
    Spec spec;
    for (; i < f.size(); ++i) {
      char16_t c = f[i];
      if (c == u'-') spec.left = true;
      else if (c == u'0') spec.zero = true;
      else if (c == u'+') spec.plus = true;
      else if (c == u' ') spec.space = true;
      else if (c == u'#') spec.alternate = true;
      else break;
    }
    if (i < f.size() && f[i] == u'*') {
      long long v = StarValue(take());
      if (v < 0) {
        spec.left = true;
        v = v == LLONG_MIN ? LLONG_MAX : -v;
      }
      spec.width = static_cast<std::size_t>(v < static_cast<long long>(kMaxUnits) ? v : kMaxUnits);
      ++i;
    } else {
      spec.width = ReadCount(f, i);
    }
    if (i < f.size() && f[i] == u'.') {
      ++i;
      spec.hasPrecision = true;
      if (i < f.size() && f[i] == u'*') {
        long long v = StarValue(take());
        spec.hasPrecision = v >= 0;
        spec.precision = static_cast<std::size_t>(v < 0 ? 0 : (v < static_cast<long long>(kMaxUnits) ? v : kMaxUnits));
        ++i;
      } else {
        spec.precision = ReadCount(f, i);
      }
    }
    while (i < f.size()) {
      char16_t c = f[i];
      if (c == u'h' || c == u'l' || c == u'L' || c == u'w' || c == u'j' || c == u'z' || c == u't') {
        ++i;
      } else if (c == u'I') {
        ++i;
        if (f.compare(i, 2, u"64") == 0 || f.compare(i, 2, u"32") == 0) i += 2;
      } else {
        break;
      }
    }
    if (i >= f.size()) {
      w.Put(std::u16string_view(f).substr(start));  // an unfinished conversion stays as written
      break;
    }
    char16_t conversion = f[i++];
    switch (conversion) {
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        WriteNumber(w, spec, conversion, take());
        break;
      case u's': case u'S':
        WriteTextArg(w, spec, take());
        break;
      case u'c': case u'C': {
        const TextFormatArg* arg = take();
        const bool number = arg != nullptr && (arg->kind == TextFormatArg::Kind::kSigned ||
                                               arg->kind == TextFormatArg::Kind::kUnsigned);
        char16_t unit = number ? static_cast<char16_t>(arg->value) : 0;
        WriteText(w, spec, std::u16string_view(&unit, 1));
        break;
      }
      default:
        w.Put(std::u16string_view(f).substr(start, i - start));
        break;
    }
  }
  std::u16string out = w.Take();
  std::size_t zero = out.find(u'\0');
  if (zero != std::u16string::npos) out.resize(zero);
  return out;
}

}  // namespace qrx
