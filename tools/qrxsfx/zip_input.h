// An existing ZIP archive given as an input: the module's engine extracts it
// into a scratch folder, whose contents then join the installer, so its names
// come out exactly as the module would write them.
#pragma once

#include <string>
#include <vector>

namespace qrxsfx {

// Whether an input names a ZIP archive to take apart: a file (not a folder)
// whose name ends in ".zip".
bool IsZipInput(const std::string& input);

// A scratch folder in the system's temporary folder, removed with everything in it when
// the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Extracts `archive` into `folder` (which exists and is empty). False with
// the engine's lines in `errors` when the engine reported anything.
bool ExtractZipInput(const std::string& archive, const std::string& folder, std::vector<std::string>& errors);

}  // namespace qrxsfx
