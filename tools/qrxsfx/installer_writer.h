// Writes an installer: a copy of the module (with the language block and
// preload list, module_image.h), then a ZIP archive of the sources whose
// comment is the script. Offsets in the archive count from the
// start of the file, so that the installer is also a valid ZIP file for any
// other tool. The file appears under its name only when it is complete.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qrxsfx/source_tree.h"

namespace qrxsfx {

// How members are compressed: Deflate (method 8) with libdeflate, or LZMA
// (method 14) with liblzma. Either way a member that does not shrink is stored.
enum class Compression { kDeflate, kLzma };

struct InstallerSpec {
  std::string output;
  std::string module;            // the bare module, qrxsfx.exe
  std::string comment;           // the script as comment bytes (script_encoding.h)
  Compression compression = Compression::kDeflate;
  int level = 9;                 // Deflate: 0 stores, 1 to 12 are libdeflate's levels; LZMA: liblzma's presets 0 to 9
  unsigned threads = 1;
  std::string password;          // UTF-8; empty: no encryption
  std::optional<std::vector<std::uint8_t>> language;  // the language file's bytes
  std::vector<std::u16string> preload;                // DLL names for the preload list
  // Called as the data goes out: files complete and bytes of file data read so far.
  std::function<void(std::uint64_t files, std::uint64_t bytes)> progress;
};

struct InstallerSummary {
  std::uint64_t files = 0, folders = 0;
  std::uint64_t dataBytes = 0;    // the files' sizes added up
  std::uint64_t packedBytes = 0;  // what their members take in the archive
  std::uint64_t moduleBytes = 0;  // the module with its language block and preload list
  std::uint64_t outputBytes = 0;
  bool zip64 = false;
};

// Builds the installer; false with `error` set when it could not. Nothing is
// left behind on failure.
bool WriteInstaller(const InstallerSpec& spec, const std::vector<SourceEntry>& entries, InstallerSummary& summary,
                    std::string& error);

// Why `path` cannot serve as the module, or the empty text: not a 64-bit
// Windows image, already carrying an archive, or already signed.
std::string ModuleProblem(const std::string& path);

}  // namespace qrxsfx
