// UTF-8 both ways, the validity test, and the code-page conversions built on
// the system's text services.
#include "foundation/text_convert.h"

#include <vector>

#include "foundation/text_system.h"

namespace qrx {
namespace {

std::string_view UpToZero(std::string_view bytes) {
  std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::u16string_view UpToZero(std::u16string_view text) {
  std::size_t zero = text.find(u'\0');
  return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

void AppendCodePoint(std::u16string& output, std::uint32_t cp) {
  if (cp < 0x10000) {
    output.push_back(static_cast<char16_t>(cp));
  } else {
    // The high half carries the upper ten bits of cp - 0x10000 and the low half the lower ten:
    // U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00. The low half can skip the subtraction
    // because 0x10000 has no bits among the lowest ten.
    output.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
    output.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// The UTF-8 sequence of one character starting at text[i]; `consumed` units.
std::size_t EncodeOne(std::u16string_view text, std::size_t i, unsigned char* out, std::size_t& consumed) {
  std::uint32_t c = text[i];
  consumed = 1;
  // Only a high surrogate directly followed by a low one is joined and uses two units. Any other
  // surrogate keeps its own value and falls through to the three-byte form below.
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    consumed = 2;
  }
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    // Each continuation byte takes six bits and the lead byte takes the rest: U+20AC becomes E2 82
    // AC.
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

bool AnsiToWide(const char* bytes, char16_t* destination, std::size_t capacity) {
  if (capacity == 0) return false;
  // The destination is made a valid empty text first, before the conversion can fail.
  destination[0] = 0;
  bool ok = SystemBytesToWide(SystemCodePage::kAnsi, bytes, destination, capacity) != 0;
  // The last unit is set to zero whatever the conversion left there, so reading the result as a C
  // string ends inside the buffer.
  destination[capacity - 1] = 0;
  return ok;
}

bool AnsiToWide(std::string_view bytes, std::u16string& output) {
  std::string copy(UpToZero(bytes));
  // This allows two units for each byte, plus the terminator. Empty input still gives a buffer of
  // one unit, so the pointer form does not return early for a capacity of 0.
  std::vector<char16_t> buffer(2 * copy.size() + 1);
  bool ok = AnsiToWide(copy.c_str(), buffer.data(), buffer.size());
  // Assigning from the pointer stops at the first zero, which leaves the unused end of the buffer
  // out of the string. This also runs after a failure, so the old content of output is gone either
  // way.
  output.assign(buffer.data());
  return ok;
}

bool WideToAnsi(const char16_t* text, char* destination, std::size_t capacity) {
  if (capacity == 0) return false;
  destination[0] = 0;
  bool ok = SystemWideToBytes(SystemCodePage::kAnsi, text, destination, capacity) != 0;
  destination[capacity - 1] = 0;
  return ok;
}

void OemToAnsi(std::string& bytes) {
  if (!bytes.empty()) SystemOemToAnsi(bytes.data(), bytes.size());
  std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
}

// Works byte by byte: the lead byte sets how many continuation bytes must follow and gives the top
// bits of the code point. Each return inside the loop leaves the characters decoded so far in
// output.
bool Utf8ToWide(std::string_view bytes, std::u16string& output) {
  bytes = UpToZero(bytes);
  output.clear();
  bool ok = true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      output.push_back(lead);
      continue;
    }
    std::size_t extra;
    std::uint32_t cp;
    if (lead >= 0xC0 && lead <= 0xDF) {
      extra = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      extra = 3, cp = lead & 0x07;
    } else {
      return false;  // a lone continuation byte or a lead of 0xF8 and above
    }
    for (std::size_t k = 0; k < extra; ++k) {
      // A sequence cut off by the end of the text counts as bad, and its partial value is not
      // written.
      if (i >= bytes.size()) return false;
      auto next = static_cast<unsigned char>(bytes[i]);
      if ((next & 0xC0) != 0x80) return false;
      // Each step shifts in six more bits: E2 82 AC starts with 0x2, becomes 0x82 and ends as
      // 0x20AC.
      cp = (cp << 6) | (next & 0x3F);
      ++i;
    }
    // Three continuation bytes can build values up to 0x1FFFFF, but surrogate pairs end at
    // 0x10FFFF. The index is already past the sequence, so decoding resumes at the next character.
    if (cp > 0x10FFFF) {
      ok = false;
      continue;
    }
    AppendCodePoint(output, cp);
  }
  return ok;
}

void WideToUtf8(std::u16string_view text, std::string& output) {
  text = UpToZero(text);
  unsigned char seq[4];
  // EncodeOne sets used to 1 or 2 on each call, so the loop moves on by whole characters and does
  // not split a pair.
  for (std::size_t i = 0, used = 0; i < text.size(); i += used) {
    std::size_t n = EncodeOne(text, i, seq, used);
    output.append(reinterpret_cast<const char*>(seq), n);
  }
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  WideToUtf8(text, out);
  return out;
}

bool WideToUtf8Buffer(std::u16string_view text, char* destination, std::size_t capacity) {
  if (capacity == 0) return false;
  text = UpToZero(text);
  std::size_t written = 0;
  unsigned char seq[4];
  bool whole = true;
  for (std::size_t i = 0, used = 0; i < text.size(); i += used) {
    std::size_t n = EncodeOne(text, i, seq, used);
    // The check comes before any byte of the character is written, so a cut falls between
    // characters. With capacity 4, "a" followed by U+20AC would need 1 + 3 bytes where 3 are free,
    // and the result is just "a".
    if (written + n > capacity - 1) {
      whole = false;
      break;
    }
    for (std::size_t k = 0; k < n; ++k) destination[written++] = static_cast<char>(seq[k]);
  }
  destination[written] = 0;
  return whole;
}

bool IsValidUtf8(const char* bytes, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    auto lead = static_cast<unsigned char>(bytes[i++]);
    // The number of leading one bits is the length of the whole sequence: 0xE2 has three, so two
    // continuation bytes must follow. Zero means a plain ASCII byte.
    int ones = 0;
    while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
    if (ones == 0) continue;
    // Forms of five and six bytes pass here although Utf8ToWide refuses their lead bytes, so a
    // true result does not promise that decoding succeeds.
    if (ones == 1 || ones > 6) return false;
    for (int k = 1; k < ones; ++k) {
      if (i >= length || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
      ++i;
    }
  }
  return true;
}

bool IsAsciiOnly(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsAsciiOnly(std::u16string_view text) {
  for (char16_t c : text) {
    if (c > 127) return false;
  }
  return true;
}

void ArchiveNameToWide(std::string_view bytes, std::u16string& output, int encoding) {
  if (encoding == kNameEncodingUtf8) {
    Utf8ToWide(bytes, output);  // a bad sequence keeps the decoded beginning
  } else if (encoding == kNameEncodingOem) {
    // OemToAnsi works in place and the view cannot be changed, so it gets a copy. The name then
    // goes from OEM to the system code page and from there to wide text.
    std::string converted(bytes);
    OemToAnsi(converted);
    AnsiToWide(converted, output);
  } else {
    AnsiToWide(bytes, output);
  }
  std::size_t zero = output.find(u'\0');
  if (zero != std::u16string::npos) output.resize(zero);
}

}  // namespace qrx
