// The long-path form «\\?\...» that lets file calls reach names beyond the
// normal length limit or names the normal form cannot express (a trailing dot
// or space). Every failed call on a name is retried once with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qrx {

// Builds the long-path form of `path` into `output`. Fails on the empty path,
// on a full path that is neither a drive path nor a UNC name of at least 3
// units, and for a relative path when the current directory cannot be read.
// The result is not normalised: ".." inside a relative path stays.
bool LongPathForm(std::u16string_view path, std::u16string& output);

// The same with the current directory given (null: not available).
bool LongPathFormFrom(std::u16string_view path, const std::u16string* currentDirectory,
                      std::u16string& output);

// The longest path the system takes, in UTF-16 units: it counts a path's
// length in a 16-bit number of bytes, so a longer path would wrap around and
// name a prefix of itself, which may lie outside the folder it was meant for.
constexpr std::size_t kMaxSystemPathLength = 32767;

// Whether `path` reaches the system whole: its long-path form (as long as
// the system's own full form of the plain path) has at most
// kMaxSystemPathLength units. A relative path counts the current directory;
// when that cannot be read the answer is no. The empty path fits (the system
// refuses it on its own).
bool FitsSystemPathLimit(std::u16string_view path);

// The same with the current directory given (null: not available).
bool FitsSystemPathLimitFrom(std::u16string_view path, const std::u16string* currentDirectory);

// The deepest output path the extraction makes, in names between
// separators (the drive's root counts as none). The system has no such limit,
// but every level costs a folder call on the whole path before it, so that a
// deeper name costs time in the square of its depth.
constexpr std::size_t kMaxOutputPathLevels = 1000;

// Whether the extraction may make `path` (relative to `currentDirectory`, or
// full): it fits the system whole (FitsSystemPathLimitFrom) and has at most
// kMaxOutputPathLevels levels. One pass over the name.
bool FitsOutputPathLimitsFrom(std::u16string_view path, const std::u16string* currentDirectory);

}  // namespace qrx
