// Decimal number conversions for messages, switches and script values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

// Decimal digits, no sign, no padding.
std::u16string UIntToText(std::uint32_t value);

// Writes `value` zero-terminated into `destination` (capacity in units).
// Digits come from the least significant end and stop when the next one
// would leave no room for the terminator (and a minus sign), so a value too
// long loses its leading digits: -123 into 4 units gives "-23". Nothing is
// written when `capacity` is 0.
void Int64ToText(std::int64_t value, char16_t* destination, std::size_t capacity);

// An optional "-" then decimal digits up to the first non-digit, without an
// overflow check (the value wraps). No digits give 0.
std::int64_t TextToInt64(std::u16string_view text);

}  // namespace qrx
