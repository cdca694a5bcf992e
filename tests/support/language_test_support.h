// Byte buffers standing for a module file, with language blocks placed in
// them at chosen offsets, for the search and parser tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "localisation/language_block.h"

namespace qrx::test {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// A file of `size` filler bytes (never '*' or 'Q') with `block` written at `offset`.
inline std::vector<std::uint8_t> FileWith(std::size_t size, std::size_t offset, const std::vector<std::uint8_t>& block) {
  std::vector<std::uint8_t> file(std::max(size, offset + block.size()), 0x2E);
  std::copy(block.begin(), block.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
  return file;
}

// Reads from `file`, at most `piece` bytes per call, as a file or pipe may.
inline ReadAtFunction ReaderOver(const std::vector<std::uint8_t>& file, std::size_t piece = SIZE_MAX) {
  return [&file, piece](std::uint64_t position, std::uint8_t* buffer, std::size_t size) -> std::size_t {
    if (position >= file.size()) return 0;
    std::size_t count = std::min({size, piece, static_cast<std::size_t>(file.size() - position)});
    std::memcpy(buffer, file.data() + position, count);
    return count;
  };
}

// The marker as text, put together here so that no test binary is mistaken
// for a module with a block either.
inline std::string MarkerText() { return std::string(3, '*') + "messages" + std::string(2, '*'); }
inline std::u16string WideMarkerText() {
  std::string narrow = MarkerText();
  return std::u16string(narrow.begin(), narrow.end());
}
inline std::string StopText() { return std::string("Qrx") + "!\x1A\x07"; }

// Empties the process's language block when the test ends.
struct LanguageBlockReset {
  ~LanguageBlockReset() { Language().Clear(); }
};

}  // namespace qrx::test
