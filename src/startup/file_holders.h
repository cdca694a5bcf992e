// The programs that hold a file open, as the Restart Manager names them.
// Asked only for a file that could not be replaced because it is in use, so
// the Restart Manager's library is loaded only then (through the system-folder
// loader).
#pragma once

#include <string>
#include <vector>

namespace qrx {

// The names of the applications holding `path` open ("Notepad", or the
// program's file name), each at most once; empty when none is known or the
// Restart Manager is not there.
std::vector<std::u16string> FileHolders(const std::u16string& path);

}  // namespace qrx
