// An existing ZIP archive given as an input: the module's engine extracts it
// into a scratch folder, whose contents then join the installer, so its names
// come out exactly as the module would write them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "qrxsfx/source_tree.h"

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
// `listedFolders` receives the folders the archive has entries for (keys of
// windows_names.h), whose times the engine sets from the archive.
bool ExtractZipInput(const std::string& archive, const std::string& folder, std::vector<std::string>& errors,
                     std::set<std::u16string>& listedFolders);

// The folders of input `input` that its archive does not list were made by
// the extraction, at the time of the build: each gets the newest time of
// what it holds instead, so the installer depends on the archive alone.
void DateUnlistedFolders(std::vector<SourceEntry>& entries, std::size_t input,
                         const std::set<std::u16string>& listedFolders);

}  // namespace qrxsfx
