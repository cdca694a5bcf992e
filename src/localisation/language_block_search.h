// Finding the language block in the module's own file and reading its text.
// The file is reached through a read-at function, so the same code runs over
// the real file and over byte buffers in tests and the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qrx {

// Reads up to `size` bytes at file position `position` into `buffer` and
// returns how many it read: fewer only at the end of the file, 0 past it or on
// failure.
using ReadAtFunction = std::function<std::size_t(std::uint64_t position, std::uint8_t* buffer, std::size_t size)>;

constexpr std::size_t kSearchBlockSize = 8192;
constexpr int kSearchBlockLimit = 512;
// Each block starts 16 bytes before the previous one ends. A block is tested
// at the offsets up to where the next one starts (the UTF-16 marker in the
// last block only up to 16 bytes before that), so the search ends at offset
// 512 x 8176 = 4,186,112.
constexpr std::size_t kSearchBlockStep = kSearchBlockSize - 16;
// Read beyond each block, so that a UTF-16 marker starting in its last 32
// bytes, which the next block does not see from its start, lies whole in it.
constexpr std::size_t kSearchLookAhead = 16;
constexpr std::size_t kBlockReadLimit = 2097152;  // bytes read from the block's start
constexpr std::size_t kBlockTextLimit = 1048576;  // units kept of the block's text

struct LanguageBlockPlace {
  std::uint64_t start = 0;  // file position of the marker's first asterisk
  bool utf16 = false;       // the marker was in UTF-16 form: the text is UTF-16LE
};

// Searches the first 512 blocks of 8192 bytes for the marker, lowest offset
// first. Gives nothing
// when no marker is found there, or when the stop signature comes first.
std::optional<LanguageBlockPlace> FindLanguageBlock(const ReadAtFunction& read);

// The block's text: at most 2 MiB read from its start, taken as UTF-16LE units
// or converted from the system code page, cut at the first zero unit and at
// 1048576 units. The marker's own line is the text's first line.
std::u16string ReadLanguageText(const ReadAtFunction& read, const LanguageBlockPlace& place);

}  // namespace qrx
