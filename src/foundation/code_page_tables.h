// Fixed tables of the two code pages the native build assumes: 1252 as the
// system (ANSI) code page and 437 as the OEM code page. Bytes below 0x80 are
// ASCII in both; the tables give bytes 0x80 to 0xFF.
#pragma once

#include <array>

namespace qrx {

using CodePageHighHalf = std::array<char16_t, 128>;

extern const CodePageHighHalf kCodePage1252;  // undefined bytes map to U+0081 and the like
extern const CodePageHighHalf kCodePage437;

// The byte for `unit` in the table's code page, or -1 when it has none.
int CodePageByteOf(const CodePageHighHalf& table, char16_t unit);

}  // namespace qrx
