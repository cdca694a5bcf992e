// ExpandEnvironment natively: %NAME% is looked up with getenv. Unlike
// Windows, names are case-sensitive here.
#include <cstdlib>

#include "foundation/text_convert.h"
#include "foundation/text_environment.h"

namespace qrx {

bool ExpandEnvironment(std::u16string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size() && text[i] != 0) {
    std::size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : std::u16string::npos;
    if (close == std::u16string::npos || close == i + 1) {
      // A lone or doubled percent sign is kept as written.
      std::size_t stop = close == i + 1 ? i + 2 : i + 1;
      out.append(text, i, stop - i);
      i = stop;
      continue;
    }
    std::string name = WideToUtf8(std::u16string_view(text).substr(i + 1, close - i - 1));
    const char* value = name.find('=') == std::string::npos ? std::getenv(name.c_str()) : nullptr;
    if (value == nullptr) {
      out.append(text, i, close - i);  // the closing % may open the next name
      i = close;
      continue;
    }
    std::u16string wide;
    Utf8ToWide(value, wide);
    out += wide;
    i = close + 1;
  }
  text = std::move(out);
  return true;
}

}  // namespace qrx
