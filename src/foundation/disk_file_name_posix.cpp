#include "foundation/disk_file_name_posix.h"

#include "foundation/text_convert.h"

namespace qrx {

std::string PosixName(const char16_t* name) {
  std::string path = WideToUtf8(std::u16string_view(name));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace qrx
