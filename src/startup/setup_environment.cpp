// The portable half of the setup program's environment.
#include "startup/setup_environment.h"

#include "foundation/text_char_class.h"
#include "foundation/text_tokenize.h"

namespace qrx {

std::optional<std::u16string> SetupParametersText(const std::u16string& line) {
  std::size_t position = 0;
  std::u16string program;
  if (!NextCommandLineToken(line, position, program)) return std::nullopt;
  while (position < line.size() && IsBlank(line[position])) ++position;
  return line.substr(position);
}

}  // namespace qrx
