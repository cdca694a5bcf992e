// The parts of a Windows executable's headers the tool looks at: that the
// file is a 64-bit image, and where its certificate table (the Authenticode
// signature) lies.
#pragma once

#include <cstdint>
#include <string>

namespace qrxsfx {

struct PeImage {
  bool isPe = false;        // "MZ", then "PE\0\0" where e_lfanew points
  bool is64 = false;        // PE32+ optional header, x86-64 machine
  // Data directory 4: the certificate table's file offset and size, 0 when unsigned.
  std::uint32_t certificateOffset = 0;
  std::uint32_t certificateSize = 0;
};

// Reads the headers of `path`; a file that cannot be read is no image.
PeImage ReadPeImage(const std::string& path);

// The file version of the image's version resource ("1.0.0.0", from its fixed
// part), or the empty text when it has none.
std::string ReadFileVersion(const std::string& path);

}  // namespace qrxsfx
