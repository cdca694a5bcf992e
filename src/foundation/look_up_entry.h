// One-shot lookup of a name: whether it exists, and what the system knows
// about it.
#pragma once

#include <string>

#include "foundation/dir_lister.h"

namespace qrx {

// True when `name` exists; `info` then holds its size, attributes and times.
// A name with wildcards is refused without asking the system. On false,
// info.find_error tells whether the name could not be looked at, as opposed
// to not existing.
bool LookUpEntry(const std::u16string& name, DirEntryInfo& info);

}  // namespace qrx
