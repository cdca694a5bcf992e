// The uninstaller is the module itself without what follows its executable
// image (language block, archive, signature): this finds where the image
// ends from its section table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qrx {

// The size needed for the headers ExecutableImageLength reads.
inline constexpr std::size_t kImageHeadersSize = 4096;

// The end of the last section's raw data, read from the DOS stub's pointer,
// the "PE\0\0" signature, the file header and the section table within
// `headers` (the file's first bytes). None when they are not a valid image
// or the end lies beyond `fileLength`.
std::optional<std::uint64_t> ExecutableImageLength(const std::uint8_t* headers, std::size_t size,
                                                   std::uint64_t fileLength);

}  // namespace qrx
