// Looks beside the tool's own file.
#include "qrxsfx/module_location.h"

#include <filesystem>

#include "qrxsfx/tool_platform.h"

namespace qrxsfx {

std::string DefaultModulePath() {
  // Returned without checking that the file exists: a wrong value does not fall back to the places
  // below.
  if (const std::string given = EnvironmentText("QRXSFX_MODULE"); !given.empty()) return given;
  const std::string selfPath = SelfPath();
  if (selfPath.empty()) return {};
  std::error_code error;
  const std::filesystem::path folder = FsPath(selfPath).parent_path();
  for (const std::filesystem::path& candidate : {folder / "qrxsfx.exe", folder.parent_path() / "windows" / "qrxsfx.exe",
                                                 folder.parent_path() / "share" / "qrxsfx" / "qrxsfx.exe"}) {
    // The error_code overload does not throw, so a folder that cannot be examined counts as
    // holding no module and the next candidate is tried.
    if (std::filesystem::is_regular_file(candidate, error)) return Utf8Path(candidate);
  }
  return {};
}

}  // namespace qrxsfx
