// Conversions between wide (UTF-16) texts and the byte encodings met at the
// edges: the system code page (ANSI), the OEM code page and UTF-8. Every
// conversion reports failure through its result, never throws, and leaves
// its output terminated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// windows.h defines OemToAnsi as a macro for OemToCharA; the name here is
// ours, so Win32 files include windows.h before this header.
#ifdef OemToAnsi
#undef OemToAnsi
#endif

namespace qrx {

// Archive name encodings as the central directory reader passes them.
inline constexpr int kNameEncodingAnsi = 0;
inline constexpr int kNameEncodingOem = 1;
inline constexpr int kNameEncodingUtf8 = 2;

// Converts the zero-terminated `bytes` from the system code page into
// `destination` (capacity in units). The destination starts empty and its
// last unit is always zero, so a text that does not fit comes out cut; the
// result is false then, or when the conversion failed. Nothing is written
// when `capacity` is 0.
bool AnsiToWide(const char* bytes, char16_t* destination, std::size_t capacity);
// String form: converts `bytes` (up to its first zero byte) through a buffer
// of 2 x length + 1 units and replaces `output`.
bool AnsiToWide(std::string_view bytes, std::u16string& output);

// Converts the zero-terminated `text` into the system code page, with the
// same cut, terminator and result rules as AnsiToWide. Characters the code
// page lacks become the code page's default character.
bool WideToAnsi(const char16_t* text, char* destination, std::size_t capacity);

// Converts `bytes` in place from the OEM code page to the system code page,
// over its whole length, then cuts it at its first zero byte.
void OemToAnsi(std::string& bytes);

// Decodes UTF-8 up to the first zero byte of `bytes` into `output` (replaced).
// False when a sequence was bad (decoding stops there, keeping what came
// before) or a code point above U+10FFFF was met (skipped, decoding goes on).
// Overlong forms and encoded surrogates are decoded as they assemble.
bool Utf8ToWide(std::string_view bytes, std::u16string& output);

// Appends the UTF-8 encoding of `text` up to its first zero unit. A lone
// surrogate is encoded as three bytes of its own value.
void WideToUtf8(std::u16string_view text, std::string& output);
std::string WideToUtf8(std::u16string_view text);

// Bounded form: writes whole sequences only, always terminates, and keeps one
// byte for the terminator. Returns false when the text was cut (or when
// `capacity` is 0, in which case nothing is written).
bool WideToUtf8Buffer(std::u16string_view text, char* destination, std::size_t capacity);

// The structural test archive readers use: every lead byte with k >= 2 leading
// one bits needs k - 1 continuation bytes; a continuation byte in lead position
// or more than 6 leading ones is invalid. The empty text is valid.
bool IsValidUtf8(const char* bytes, std::size_t length);

bool IsAsciiOnly(std::string_view bytes);     // every byte below 0x80
bool IsAsciiOnly(std::u16string_view text);   // every unit at most 127

// Decodes an archive entry name or comment by `encoding` (kNameEncoding*;
// unknown values mean ANSI) into `output`, cut at its first zero unit. A bad
// UTF-8 sequence keeps the decoded beginning.
void ArchiveNameToWide(std::string_view bytes, std::u16string& output, int encoding);

}  // namespace qrx
