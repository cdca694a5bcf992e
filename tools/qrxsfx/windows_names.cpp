// The reserved names and characters of the Win32 file namespace.
#include "qrxsfx/windows_names.h"

#include <cstring>
#include <set>

#include "foundation/text_convert.h"
#include "foundation/text_system.h"

namespace qrxsfx {
namespace {

// Decides whether one name can exist on Windows, and gives names a form in which equal keys mean
// the same file there. WindowsNameProblem takes a single component without separators;
// WindowsNameKey takes a whole path. Upper changes ASCII letters alone, which is enough for the
// device names it is compared with.
std::string Upper(const std::string& text) {
  std::string out;
  for (char c : text) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

}  // namespace

std::string WindowsNameProblem(const std::string& component) {
  if (component.empty()) return "an empty name";
  for (unsigned char c : component) {
    if (c < 0x20) return "a control character in \"" + component + "\"";
    // A zero byte would match the end of this list in strchr, but the control character test above
    // has already caught it.
    if (std::strchr("<>:\"|?*\\", c)) {
      return "\"" + component + "\" holds " + std::string(1, static_cast<char>(c)) +
             ", which Windows does not allow in names";
    }
  }
  if (component.back() == '.' || component.back() == ' ') {
    return "\"" + component + "\" ends in a dot or a space, which Windows drops";
  }
  // Device names open the device in every folder, with any extension.
  std::string base = Upper(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const std::set<std::string> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  // "com1.txt" has the base "COM1" and is refused; "COM10" has five characters and passes.
  const bool numbered = base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
                        base[3] >= '0' && base[3] <= '9';
  if (kDevices.count(base) || numbered) return "\"" + component + "\" is a device name on Windows";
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
