// Decimal conversions.
#include "foundation/text_number.h"

#include "foundation/text_char_class.h"

namespace qrx {

// Digits are produced and read in unsigned arithmetic, where wrap-around is defined, so the lowest
// 64-bit value converts both ways without signed overflow.
std::u16string UIntToText(std::uint32_t value) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return out;
}

void Int64ToText(std::int64_t value, char16_t* destination, std::size_t capacity) {
  if (capacity == 0) return;
  bool negative = value < 0;
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t room = capacity - 1 - (negative && capacity > 1 ? 1 : 0);
  // The magnitude is at most 2^63, which has 19 digits.
  char16_t digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < room);
  // With capacity 1, or 2 for a negative value, room is 0 but the loop has already stored one
  // digit. Dropping it leaves "" or "-".
  if (count > room) count = room;
  std::size_t at = 0;
  if (negative && capacity > 1) destination[at++] = u'-';
  while (count > 0) destination[at++] = digits[--count];
  destination[at] = 0;
}

std::int64_t TextToInt64(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = !text.empty() && text[0] == u'-';
  if (negative) i = 1;
  std::uint64_t value = 0;  // unsigned: the wrap-around is defined
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) value = value * 10 + (text[i] - u'0');
  auto result = static_cast<std::int64_t>(value);
  // A value already negative stays as it is: "-9223372036854775808" reaches 2^63, which is the
  // lowest signed value once converted.
  if (negative && result >= 0) result = static_cast<std::int64_t>(0 - value);
  return result;
}

}  // namespace qrx
