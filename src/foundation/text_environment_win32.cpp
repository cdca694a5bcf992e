// ExpandEnvironment through ExpandEnvironmentStringsW: ask the size, expand,
// accept only a result that fits the buffer.
#include <windows.h>

#include <vector>

#include "foundation/text_environment.h"
#include "foundation/text_win32_cast.h"

namespace qrx {

bool ExpandEnvironment(std::u16string& text) {
  DWORD size = ExpandEnvironmentStringsW(AsWide(text.c_str()), nullptr, 0);
  if (size == 0) return false;
  std::vector<wchar_t> buffer(size);
  DWORD written = ExpandEnvironmentStringsW(AsWide(text.c_str()), buffer.data(), size);
  if (written == 0 || written > size) return false;
  buffer[size - 1] = 0;
  text.assign(AsU16(buffer.data()));
  return true;
}

}  // namespace qrx
