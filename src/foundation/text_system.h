// The system's text services: code pages, the locale-aware compare, case
// mapping and composition. Implemented by text_system_win32.cpp (the product)
// and text_system_posix.cpp (fixed tables, locale-free) for the native build.
#pragma once

#include <cstddef>
#include <string>

namespace qrx {

enum class SystemCodePage { kAnsi, kOem };

// Like MultiByteToWideChar on zero-terminated input (the terminator included):
// converts as much as fits into `destination` and returns the units written,
// or 0 when the text did not fit or could not be converted.
std::size_t SystemBytesToWide(SystemCodePage page, const char* bytes, char16_t* destination,
                              std::size_t capacity);

// Like WideCharToMultiByte on zero-terminated input: the bytes written
// (terminator included), or 0 on failure or when the text did not fit.
std::size_t SystemWideToBytes(SystemCodePage page, const char16_t* text, char* destination,
                              std::size_t capacity);

// Converts `length` bytes in place from the OEM to the ANSI code page.
void SystemOemToAnsi(char* bytes, std::size_t length);

// CompareStringW with the user's locale, SORT_STRINGSORT and NORM_IGNORECASE:
// 1 less, 2 equal, 3 greater, 0 on failure. A length of -1 means
// zero-terminated.
int SystemCompareNoCase(const char16_t* a, int lengthA, const char16_t* b, int lengthB);

// One unit in upper case, letters beyond ASCII included.
char16_t SystemUpperChar(char16_t unit);

// The precomposed (NFC-like) form of `text`; false leaves `text` unchanged.
bool SystemPrecompose(std::u16string& text);

}  // namespace qrx
