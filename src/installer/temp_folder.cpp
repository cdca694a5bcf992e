// The name test of the temporary-folder removal.
#include "installer/temp_folder.h"

#include "foundation/path_name.h"
#include "foundation/text_char_class.h"
#include "installer/destination_commands.h"

namespace qrx {

// Compares the folder's last component with the temporary-folder prefix one ASCII-uppercased
// character at a time, so "qrxsfx7" passes.
bool IsRemovableTempFolder(const std::u16string& folder) {
  if (folder.empty()) return false;
  std::u16string_view name = NamePart(folder);
  std::u16string_view prefix = kTempFolderPrefix;
  // Keeps name[i] in range below; the bare prefix alone still passes.
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiUpper(name[i]) != AsciiUpper(prefix[i])) return false;
  }
  return true;
}

}  // namespace qrx
