// The native build's text services: code page 1252 as ANSI and 437 as OEM
// from fixed tables, with the best-fit conversions Windows makes between them
// (generated from Windows' own behaviour: code_page_best_fit.inc), a
// locale-free case-insensitive compare and simple case mapping. Windows
// differs in two ways that callers must not rely on: it orders punctuation
// by its locale's sort rules (we compare upper-cased units), and it follows
// the user's code pages (ours are fixed; wide text to OEM writes "?" where
// 437 has no byte, without best fit).
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/code_page_tables.h"
#include "foundation/text_system.h"

namespace qrx {
namespace {

const CodePageHighHalf& TableOf(SystemCodePage page) {
  return page == SystemCodePage::kOem ? kCodePage437 : kCodePage1252;
}

char16_t ByteToUnit(const CodePageHighHalf& table, unsigned char b) {
  return b < 0x80 ? b : table[b - 0x80];
}

struct BestFitByte {
  char16_t unit;
  unsigned char byte;
};

#include "foundation/code_page_best_fit.inc"

// The ANSI byte Windows writes for `unit`: exact or best fit, else "?".
char AnsiByteOf(char16_t unit) {
  if (unit < 0x80) return static_cast<char>(unit);
  const BestFitByte* end = std::end(kWideToAnsi1252);
  const BestFitByte* it = std::lower_bound(std::begin(kWideToAnsi1252), end, unit,
                                           [](const BestFitByte& b, char16_t u) { return b.unit < u; });
  return static_cast<char>(it != end && it->unit == unit ? it->byte : '?');
}

struct Composition {
  std::uint16_t base;
  std::uint16_t mark;
  std::uint16_t composed;
};

constexpr Composition kCompositions[] = {
#include "foundation/text_system_posix_compose.inc"
};

bool Compose(char16_t base, char16_t mark, char16_t& composed) {
  auto less = [](const Composition& c, std::pair<char16_t, char16_t> key) {
    return c.base != key.first ? c.base < key.first : c.mark < key.second;
  };
  const Composition* end = std::end(kCompositions);
  const Composition* it = std::lower_bound(std::begin(kCompositions), end, std::make_pair(base, mark), less);
  if (it == end || it->base != base || it->mark != mark) return false;
  composed = it->composed;
  return true;
}

}  // namespace

std::size_t SystemBytesToWide(SystemCodePage page, const char* bytes, char16_t* destination,
                              std::size_t capacity) {
  const CodePageHighHalf& table = TableOf(page);
  for (std::size_t i = 0;; ++i) {
    if (i >= capacity) return 0;
    destination[i] = ByteToUnit(table, static_cast<unsigned char>(bytes[i]));
    if (bytes[i] == 0) return i + 1;
  }
}

std::size_t SystemWideToBytes(SystemCodePage page, const char16_t* text, char* destination,
                              std::size_t capacity) {
  const CodePageHighHalf& table = TableOf(page);
  for (std::size_t i = 0;; ++i) {
    if (i >= capacity) return 0;
    if (page == SystemCodePage::kOem) {
      const int b = CodePageByteOf(table, text[i]);
      destination[i] = static_cast<char>(b < 0 ? '?' : b);
    } else {
      destination[i] = AnsiByteOf(text[i]);
    }
    if (text[i] == 0) return i + 1;
  }
}

void SystemOemToAnsi(char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) bytes[i] = static_cast<char>(kOem437ToAnsi1252[b - 0x80]);
  }
}

char16_t SystemUpperChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs: upper case first, except in the two odd runs.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
    bool isLower = oddUpper ? (c % 2 == 0) : (c % 2 == 1);
    return isLower ? static_cast<char16_t>(c - 1) : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

int SystemCompareNoCase(const char16_t* a, int lengthA, const char16_t* b, int lengthB) {
  std::size_t la = lengthA < 0 ? std::char_traits<char16_t>::length(a) : static_cast<std::size_t>(lengthA);
  std::size_t lb = lengthB < 0 ? std::char_traits<char16_t>::length(b) : static_cast<std::size_t>(lengthB);
  for (std::size_t i = 0; i < la && i < lb; ++i) {
    char16_t ua = SystemUpperChar(a[i]), ub = SystemUpperChar(b[i]);
    if (ua != ub) return ua < ub ? 1 : 3;
  }
  return la == lb ? 2 : (la < lb ? 1 : 3);
}

bool SystemPrecompose(std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    char16_t composed;
    if (!out.empty() && Compose(out.back(), c, composed)) {
      out.back() = composed;
    } else {
      out.push_back(c);
    }
  }
  text = std::move(out);
  return true;
}

}  // namespace qrx
