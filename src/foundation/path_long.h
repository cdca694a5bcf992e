// The long-path form «\\?\...» that lets file calls reach names beyond the
// normal length limit or names the normal form cannot express (a trailing dot
// or space). Every failed call on a name is retried once with it.
#pragma once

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

}  // namespace qrx
