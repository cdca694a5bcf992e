// Where the tool finds the module when --module is not given.
#pragma once

#include <string>

namespace qrxsfx {

// $QRXSFX_MODULE when set; otherwise qrxsfx.exe beside the tool, then in the
// build tree's windows folder beside the tool's folder (build/native/qrxsfx
// finds build/windows/qrxsfx.exe), then where the package installs it
// (/usr/bin/qrxsfx finds /usr/share/qrxsfx/qrxsfx.exe). Empty when none exists.
std::string DefaultModulePath();

}  // namespace qrxsfx
