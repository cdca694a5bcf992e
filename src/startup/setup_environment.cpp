// The portable half of the setup program's environment.
#include "startup/setup_environment.h"

#include "foundation/text_char_class.h"
#include "foundation/text_tokenize.h"

namespace qrx {

std::u16string SetupCommandLineText(const std::u16string& line) {
  std::u16string kept;
  std::size_t position = 0;
  std::size_t copiedUpTo = 0;
  std::u16string token;
  for (int index = 0;; ++index) {
    const std::size_t blanksStart = position;
    if (!NextCommandLineToken(line, position, token)) break;
    const bool isPassword = index > 0 && IsPasswordSwitchToken(token);
    if (isPassword) {
      kept.append(line, copiedUpTo, blanksStart - copiedUpTo);
      copiedUpTo = position;
    }
  }
  kept.append(line, copiedUpTo, std::u16string::npos);
  return kept;
}

std::optional<std::u16string> SetupParametersText(const std::u16string& line) {
  std::size_t position = 0;
  std::u16string program;
  if (!NextCommandLineToken(line, position, program)) return std::nullopt;
  while (position < line.size() && IsBlank(line[position])) ++position;
  // A line with just the program name gives an empty text, not none, because substr accepts a
  // position equal to the size.
  return line.substr(position);
}

}  // namespace qrx
