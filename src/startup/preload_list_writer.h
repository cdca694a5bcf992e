// Placing a preload list into a built module, for the tool that makes
// installers (the module itself only reads, see preload_list.h).
//
// How: find the field (the shipped value occurs exactly once in the module
// file), put the list's bytes somewhere in the file (for example right after
// the module image, in front of the archive), and write the list's file
// offset into the field. Do this before the file is signed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qrx {

// The offset of the preload-list field in a module file that still holds the
// shipped value; none when the value is missing or occurs more than once.
std::optional<std::size_t> FindPreloadField(std::span<const std::uint8_t> image);

// Writes `listOffset` in decimal into the eight bytes at `fieldOffset`, the
// rest zero bytes. False (nothing written) for 0, for an offset of more than
// eight digits or a field outside the image.
bool WritePreloadField(std::span<std::uint8_t> image, std::size_t fieldOffset, std::uint64_t listOffset);

// The list's bytes: the names in UTF-16LE separated by spaces, quoted when a
// name holds a blank, ended by a zero unit (so that data behind the list is
// not read as names). None when a name is not a bare file name, holds a
// double quote, or the list would pass the 32766-byte limit.
std::optional<std::vector<std::uint8_t>> EncodePreloadList(const std::vector<std::u16string>& names);

}  // namespace qrx
