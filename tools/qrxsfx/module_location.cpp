// The tool's own path comes from /proc/self/exe.
#include "qrxsfx/module_location.h"

#include <cstdlib>
#include <filesystem>

namespace qrxsfx {

std::string DefaultModulePath() {
  if (const char* given = std::getenv("QRXSFX_MODULE"); given && *given) return given;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate : {folder / "qrxsfx.exe", folder.parent_path() / "windows" / "qrxsfx.exe",
                                                 folder.parent_path() / "share" / "qrxsfx" / "qrxsfx.exe"}) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

}  // namespace qrxsfx
