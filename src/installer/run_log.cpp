// Log lines: the time stamp, two spaces, the text.
#include "installer/run_log.h"

#include <cstdio>

#include "foundation/text_convert.h"

namespace qrx {

// Turns text into stamped UTF-8 log lines and words the exit code.
std::string FormatRunLogLines(const LogTime& t, std::u16string_view text) {
  char stamp[32];
  // The stamp takes 25 characters for a four-digit year, within the 32 available.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d  ", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) out += stamp + WideToUtf8(text.substr(start, end - start)) + "\r\n";
    // In "a\r\nb" the LF at index 2 yields an empty piece, which is skipped; start ends at 5, past
    // size 4.
    start = end + 1;
  }
  return out;
}

std::u16string ExitCodeLogText(std::uint32_t code) {
  std::string digits = std::to_string(code);
  return u"exit code " + std::u16string(digits.begin(), digits.end());
}

}  // namespace qrx
