// Names of files beside the running module.
#include "foundation/path_name.h"
#include "foundation/path_system.h"

namespace qrx {

std::u16string FileBesideModule(std::u16string_view name) {
  std::u16string path = ModuleFileName();
  ReplaceNamePart(path, name);
  return path;
}

}  // namespace qrx
