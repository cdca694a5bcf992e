// The reserved names and characters of the Win32 file namespace.
#include "qrxsfx/windows_names.h"

#include <cstring>

#include "foundation/path_safe.h"
#include "foundation/text_convert.h"
#include "foundation/text_system.h"

namespace qrxsfx {
std::string WindowsNameProblem(const std::string& component) {
  if (component.empty()) return "an empty name";
  for (unsigned char c : component) {
    if (c < 0x20) return "a control character in \"" + component + "\"";
    if (std::strchr("<>:\"|?*\\", c)) {
      return "\"" + component + "\" holds " + std::string(1, static_cast<char>(c)) +
             ", which Windows does not allow in names";
    }
  }
  if (component.back() == '.' || component.back() == ' ') {
    return "\"" + component + "\" ends in a dot or a space, which Windows drops";
  }
  // The module's own rule: it would install such a file under another name.
  std::u16string wide;
  qrx::Utf8ToWide(component, wide);
  if (qrx::IsDeviceName(wide)) return "\"" + component + "\" is a device name on Windows";
  return {};
}

std::u16string WindowsNameKey(const std::string& name) {
  std::u16string wide;
  qrx::Utf8ToWide(name, wide);
  // Precomposing comes before the upper case, so that "e" with a combining accent and the single
  // accented letter end as one key.
  qrx::SystemPrecompose(wide);
  for (char16_t& c : wide) c = c == u'/' ? u'\\' : qrx::SystemUpperChar(c);
  return wide;
}

}  // namespace qrxsfx
