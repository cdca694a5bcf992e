// The path of a shell folder (desktop, programs, startup) for shortcuts and
// for the hand-over to an elevated instance.
#pragma once

#include <string>

namespace qrx {

// The folder's current path for a CSIDL value, or "unknown_folder" when the
// shell cannot give it.
std::u16string GetShellFolder(int csidl);

}  // namespace qrx
