// Bounded copies into fixed buffers: never more than the buffer holds, always
// terminated (except into a buffer of size 0, which is left alone).
#pragma once

#include <cstddef>

namespace qrx {

// Copies at most n - 1 units of `source` and terminates.
void CopyBounded(char* destination, const char* source, std::size_t n);
void CopyBounded(char16_t* destination, const char16_t* source, std::size_t n);

// Appends `source` to the zero-terminated text in `destination` (total size
// n), filling at most n - 1 bytes, and terminates.
void AppendBounded(char* destination, const char* source, std::size_t n);

}  // namespace qrx
