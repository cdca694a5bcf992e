// The Windows-style record of a POSIX path, shared by the native lookup and
// attribute calls.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "foundation/dir_lister.h"

namespace qrx {

// Fills size, attributes and the raw times from lstat (a link is a reparse
// point, and a folder when its target is one). False when lstat fails.
bool PosixEntryInfo(const std::string& path, DirEntryInfo& info);

// The permission bits `mode` (07777) takes for the attribute word: read-only
// takes every write permission away, anything else gives the owner's back.
mode_t ModeForAttributes(mode_t mode, std::uint32_t attributes);

}  // namespace qrx
