// Mapping between wide paths and native POSIX paths.
#include "foundation/path_posix.h"

#include "foundation/text_convert.h"

namespace qrx {

// Converts paths where they cross into POSIX calls; only the outward direction rewrites prefixes
// and separators.
std::string PosixPathFromWide(std::u16string_view path) {
  std::u16string text(path);
  // Tested first, because the shorter prefix matches here too and would leave «UNC\» in the path.
  if (text.rfind(u"\\\\?\\UNC\\", 0) == 0) {
    text = u"\\\\" + text.substr(8);
  } else if (text.rfind(u"\\\\?\\", 0) == 0) {
    text.erase(0, 4);
  }
  for (char16_t& c : text) {
    if (c == u'\\') c = u'/';
  }
  return WideToUtf8(text);
}

std::u16string WideFromPosixPath(std::string_view path) {
  std::u16string out;
  Utf8ToWide(path, out);
  return out;
}

}  // namespace qrx
