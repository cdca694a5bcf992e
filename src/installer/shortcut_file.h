// Writes one shell link (".lnk") file through the shell's link object. COM
// must already be initialised on the thread.
#pragma once

#include "installer/shortcut_command.h"

namespace qrx {

// Sets the path, the description (when not empty), the icon location (always,
// index 0), the arguments and the working folder (when not empty) in that
// order, then saves the link, replacing a link of the same name. Returns
// whether the link was saved; a failing call stops there.
bool CreateShortcutFile(const ShortcutFileRequest& request);

}  // namespace qrx
