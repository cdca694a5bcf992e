#include "foundation/disk_file_name_posix.h"

#include <cstdint>

namespace qrx {

// A lone surrogate cannot be spelled in UTF-8 and becomes U+FFFD.
std::string PosixName(const char16_t* name) {
  std::string out;
  for (const char16_t* next = name; *next != 0; ++next) {
    std::uint32_t c = *next;
    if (c == u'\\') c = u'/';
    if (c >= 0xD800 && c <= 0xDBFF && next[1] >= 0xDC00 && next[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (next[1] - 0xDC00);
      ++next;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace qrx
