// Pure operations on path texts: splitting into folder, name and extension,
// joining, roots, and the tests for drive letters, full paths and wildcards.
// Backslash and slash both separate; paths built here use the backslash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qrx {

// The index that means "none" (no extension, no dot).
inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// At least two units, an ASCII letter then a colon.
bool HasDriveLetter(std::u16string_view path);
// Begins with two backslashes, or a drive letter followed by a separator.
bool IsFullPath(std::u16string_view path);
// Contains "*" or "?" after a leading long-path prefix "\\?\".
bool HasWildcards(std::u16string_view path);

// Index just after the last separator; without one, 2 after a drive letter,
// else 0.
std::size_t NameStart(std::u16string_view path);
std::u16string_view NamePart(std::u16string_view path);
// Zero-terminated form: a pointer to the name part of `path`.
const char16_t* NamePartOf(const char16_t* path);

// Cuts the path at its name start and drops the separator in front of the
// name unless it belongs to a root: «C:\dir\f» -> «C:\dir», «C:\f» -> «C:\»,
// «\f» -> «\», «C:f» -> «C:», «f» -> «».
void RemoveNamePart(std::u16string& path);
void ReplaceNamePart(std::u16string& path, std::u16string_view name);

// folder + "\" + name; the backslash is left out when the folder is empty,
// ends in a backslash or is a bare drive («C:» + «x» -> «C:x»).
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
void AddTrailingSeparator(std::u16string& path);
std::u16string ToBackslashes(std::u16string_view path);

// «C:\» for a drive path; for a UNC name the text up to and including the
// backslash after the share (the whole path when none follows the share, the
// empty text when no backslash follows the server); else the empty text.
std::u16string PathRoot(std::u16string_view path);

// The index of the dot of the extension (the last dot at or after the name
// start), or kNoIndex.
std::size_t ExtensionIndex(std::u16string_view path);
// The extension with its dot, or the empty text.
std::u16string_view ExtensionPart(std::u16string_view path);
// Compares the text after the dot with `extension` ignoring case; a path with
// no dot has only the empty extension.
bool HasExtension(std::u16string_view path, std::u16string_view extension);
// Replaces an existing extension (or adds one): path + "." + extension.
void SetExtension(std::u16string& path, std::u16string_view extension);
// Zero-terminated form: a pointer to the last dot of the name part, or null.
const char16_t* ExtensionOf(const char16_t* path);

}  // namespace qrx
