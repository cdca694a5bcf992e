// Fuzzes the UTF-8 decoder and encoder, both tokenizers, StripUnsafePrefix
// and FormatText with the text as its format (language blocks supply formats).
// The first byte picks how the rest becomes wide text: one unit per byte, or
// UTF-16LE pairs. Aborts when a safe entry name could leave its destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/path_safe.h"
#include "foundation/text_char_class.h"
#include "foundation/text_convert.h"
#include "foundation/text_format.h"
#include "foundation/text_tokenize.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckUtf8(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  bool ok = qrx::Utf8ToWide(bytes, wide);
  std::string back = qrx::WideToUtf8(wide);
  // No character encodes longer than it was read, and whatever was decoded
  // survives an encode and decode unchanged (up to a zero unit).
  Check(back.size() <= bytes.size());
  if (wide.find(u'\0') == std::u16string::npos) {
    std::u16string again;
    Check(qrx::Utf8ToWide(back, again) && again == wide);
  }
  (void)ok;
  char bounded[17];
  std::size_t capacity = size > 0 ? data[0] % sizeof bounded : 0;
  std::memset(bounded, 0x7F, sizeof bounded);
  qrx::WideToUtf8Buffer(wide, bounded, capacity);
  if (capacity > 0) {
    std::size_t length = std::strlen(bounded);
    Check(length < capacity);
    Check(back.compare(0, length, bounded, length) == 0);  // a prefix of whole sequences
  }
  qrx::IsValidUtf8(reinterpret_cast<const char*>(data), size);
}

void CheckTokenizers(std::u16string_view line) {
  std::u16string token;
  std::size_t position = 0, before = 0;
  while (qrx::NextCommandLineToken(line, position, token)) {
    Check(position > before && position <= line.size());
    before = position;
  }
  position = before = 0;
  while (qrx::NextListItem(line, position, token)) {
    Check(position > before && position <= line.size());
    before = position;
  }
}

void CheckSafeName(std::u16string_view path) {
  std::u16string safe;
  std::size_t start = qrx::StripUnsafePrefix(path, &safe);
  Check(start <= path.size() && safe == path.substr(start));
  if (safe.empty()) return;
  Check(!qrx::IsPathSeparator(safe[0]));
  Check(!(safe.size() >= 2 && safe[1] == u':'));
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= safe.size(); ++i) {
    if (i == safe.size() || qrx::IsPathSeparator(safe[i])) {
      Check(safe.compare(begin, i - begin, u"..") != 0);
      begin = i + 1;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckUtf8(data, size);
  if (size == 0) return 0;
  std::u16string text;
  if (data[0] & 1) {
    for (std::size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  } else {
    for (std::size_t i = 1; i < size; ++i) text.push_back(data[i]);
  }
  CheckTokenizers(text);
  CheckSafeName(text);
  std::u16string formatted = qrx::FormatText(text, u"arg", -7, 4000000000u, std::int64_t{INT64_MIN}, "bytes");
  Check(formatted.size() <= 262143 && formatted.find(u'\0') == std::u16string::npos);
  return 0;
}
