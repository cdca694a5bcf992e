// Reading the preload list: DLL names that a tool wrote into the module file,
// to be loaded from the system folder before anything else runs.
//
// The module carries an 8-byte ASCII field. As shipped it reads "xlistpos":
// any field whose first byte is "x" is inactive. Otherwise it holds a decimal
// number, read like the C run time's atoi (leading white space, a sign, then
// digits), which is the byte offset of the list in the module's own file. The
// list is UTF-16LE text of at most 32766 bytes from that offset, ended by the
// end of the file, a zero unit or the byte limit, and holds DLL names
// separated by blanks, quoted when a name holds a blank.
// (preload_list_writer.h places a list; the module never links it.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrx {

inline constexpr std::size_t kPreloadFieldSize = 8;
inline constexpr std::size_t kPreloadListMaxBytes = 32766;

// The list's file offset, or none when the field is inactive or its number
// is 0 or negative.
std::optional<std::uint64_t> PreloadListOffset(const char* field);

// The names in the list's bytes: the whole UTF-16LE units, split into
// command-line tokens. Names are returned as written; the loader refuses
// every name that is not a bare file name.
std::vector<std::u16string> PreloadListNames(const std::uint8_t* bytes, std::size_t count);

}  // namespace qrx
