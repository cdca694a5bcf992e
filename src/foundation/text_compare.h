// The compare used for file names: ASCII letters and digits compare fast and
// without regard to locale, everything else through the system's
// locale-aware, case-insensitive compare.
#pragma once

#include <cstddef>
#include <string_view>

namespace qrx {

// -1, 0 or 1; -2 when the system compare failed (callers treat it as less).
// Both texts end at their first zero unit.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

// The system compare over at most `n` units of each text; when a text is
// shorter than `n`, its terminating zero takes part. -1, 0, 1, or -2 on
// failure.
int CompareNoCaseN(const char16_t* a, const char16_t* b, std::size_t n);
int CompareNoCaseN(std::u16string_view a, std::u16string_view b, std::size_t n);

}  // namespace qrx
