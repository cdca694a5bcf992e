// Windows: built-in texts come from the module's string table.
#include <windows.h>

#include "localisation/message_text.h"

namespace qrx {

void LoadBuiltInText(std::uint32_t id, char16_t* destination, std::size_t capacity) {
  if (capacity == 0) return;
  destination[0] = u'\0';
  int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(destination),
                           static_cast<int>(capacity));
  if (length <= 0) destination[0] = u'\0';
}

}  // namespace qrx
