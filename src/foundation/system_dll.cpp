// The name rules of the system-folder loader.
#include "foundation/system_dll.h"

#include "foundation/path_name.h"

namespace qrx {

bool IsBareDllName(std::u16string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of(u"\\/:") != std::u16string_view::npos) return false;
  // A zero unit would end the path early once it is handed on as a C string, and the name loaded
  // would not be the one checked here.
  if (name.find(char16_t{0}) != std::u16string_view::npos) return false;
  // Two dots in a row are refused anywhere, so a..b.dll fails too.
  return name.find(u"..") == std::u16string_view::npos;
}

std::optional<std::u16string> SystemDllPath(std::u16string_view systemFolder, std::u16string_view name) {
  if (systemFolder.empty() || !IsBareDllName(name)) return std::nullopt;
  return JoinPath(systemFolder, name);
}

}  // namespace qrx
