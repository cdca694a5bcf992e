// The Windows-style record of a POSIX path, shared by the native lookup and
// attribute calls.
#pragma once

#include <string>

#include "foundation/dir_lister.h"

namespace qrx {

// Fills size, attributes and the raw times from lstat (a link is a reparse
// point, and a folder when its target is one). False when lstat fails.
bool PosixEntryInfo(const std::string& path, DirEntryInfo& info);

}  // namespace qrx
