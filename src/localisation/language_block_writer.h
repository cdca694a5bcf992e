// Placing a language block into a module file, for the distributor's tool.
//
// Where the module looks: it searches its own file from the start, in the
// first 512 blocks of 8192 bytes (about 4 MB), for the marker "***messages**"
// (13 bytes, or the same 13 characters as UTF-16LE units), and takes the
// first one it finds as the block's start; the stop signature "Qrx!" 0x1A 0x07
// seen first ends the search with no block. The block therefore goes right
// behind the module image and before the archive: the image never contains
// either pattern, and the archive reader accepts data in front of the archive.
//
// What is written: the marker line (added when the text does not begin with
// the marker), the text, then one zero unit, which ends the block for the
// reader. A text with a UTF-16LE byte-order mark, or valid UTF-8, is written
// in the UTF-16 form (readable in every code page); any other bytes are
// written as they stand, in the byte form, and read in the system code page
// of the machine the installer runs on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrx {

struct PlacementResult {
  bool ok = false;
  std::string problem;  // why nothing was appended, in English
};

// Appends the block made from `source` (the language file as it lies on disk)
// to `image` (the module image, with nothing behind it yet). Refused, with
// `image` left unchanged, when the image already holds a marker or the stop
// signature, when the text holds a zero character, is too long to be read
// whole, or when the block would start beyond the search range.
PlacementResult AppendLanguageBlock(std::vector<std::uint8_t>& image, std::span<const std::uint8_t> source);

// Appends the stop signature alone, for an installer without a language
// block: the search then ends there and never takes bytes of the archive
// behind it (a stored file that holds the marker) for a language block.
PlacementResult AppendLanguageSearchStop(std::vector<std::uint8_t>& image);

}  // namespace qrx
