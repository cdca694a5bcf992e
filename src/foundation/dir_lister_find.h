// The system's find calls under LookUpEntry and DirLister, one implementation
// per platform. They fill `name` with the entry's name alone (no folder),
// `size`, `attributes` and the three raw times; a failure sets `find_error`
// unless it only means that nothing (more) was found.
#pragma once

#include <cstdint>

#include "foundation/dir_lister.h"

namespace qrx {

using FindHandle = std::intptr_t;
constexpr FindHandle kNoFindHandle = -1;

// Starts a walk, retrying with the long-path form where the platform has one.
FindHandle FindFirstEntry(const char16_t* pattern, DirEntryInfo& info);
bool FindNextEntry(FindHandle handle, DirEntryInfo& info);
void FindCloseEntry(FindHandle handle);

}  // namespace qrx
