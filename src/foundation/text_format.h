// FormatText: the formatter behind every visible message. A small printf
// subset over UTF-16 that formats alike on every build: %s and %ls take a
// wide text (narrow texts are accepted too), %d %i %u %x %X %c, flags - 0 + and
// space, widths and precisions (also *), length modifiers (h l ll I64 ...)
// accepted and ignored because arguments carry their own type, and %%.
// Line feeds not preceded by a carriage return become "\r\n". The result is
// at most 262143 units (longer results come out cut) and ends at its first
// zero unit. A conversion without an argument prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace qrx {

// One argument: a number's bits (a signed one sign-extended to 64 bits), or a
// text's units with its length in `value`.
struct TextFormatArg {
  enum class Kind : std::uint8_t { kNone, kSigned, kUnsigned, kWide, kNarrow };
  const void* units = nullptr;
  std::uint64_t value = 0;
  Kind kind = Kind::kNone;

  std::int64_t Signed() const { return static_cast<std::int64_t>(value); }
  std::u16string_view Wide() const { return {static_cast<const char16_t*>(units), static_cast<std::size_t>(value)}; }
  std::string_view Narrow() const { return {static_cast<const char*>(units), static_cast<std::size_t>(value)}; }
};

inline TextFormatArg MakeTextFormatArg(std::u16string_view text) {
  TextFormatArg a;
  a.kind = TextFormatArg::Kind::kWide;
  a.units = text.data();
  a.value = text.size();
  return a;
}
inline TextFormatArg MakeTextFormatArg(const char16_t* text) {
  return MakeTextFormatArg(text != nullptr ? std::u16string_view(text) : std::u16string_view(u"(null)"));
}
inline TextFormatArg MakeTextFormatArg(const std::u16string& text) { return MakeTextFormatArg(std::u16string_view(text)); }
inline TextFormatArg MakeTextFormatArg(std::string_view text) {
  TextFormatArg a;
  a.kind = TextFormatArg::Kind::kNarrow;
  a.units = text.data();
  a.value = text.size();
  return a;
}
inline TextFormatArg MakeTextFormatArg(const char* text) {
  return MakeTextFormatArg(text != nullptr ? std::string_view(text) : std::string_view("(null)"));
}
inline TextFormatArg MakeTextFormatArg(const std::string& text) { return MakeTextFormatArg(std::string_view(text)); }
template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
TextFormatArg MakeTextFormatArg(T value) {
  TextFormatArg a;
  if constexpr (std::is_enum_v<T>) {
    return MakeTextFormatArg(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_signed_v<T>) {
    a.kind = TextFormatArg::Kind::kSigned;
    a.value = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  } else {
    a.kind = TextFormatArg::Kind::kUnsigned;
    a.value = value;
  }
  return a;
}

std::u16string FormatTextList(std::u16string_view format, const TextFormatArg* args, std::size_t count);

template <class... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatTextList(format, nullptr, 0);
  } else {
    const TextFormatArg list[] = {MakeTextFormatArg(args)...};
    return FormatTextList(format, list, sizeof...(Args));
  }
}

}  // namespace qrx
