// The password prompt and the password memory: a password given once (on the
// command line or in the prompt) is used for every further encrypted file
// until a wrong-password report forgets it.
#pragma once

#include <string>

namespace qrx {

class ProtectedPassword;

// Copies the remembered password into `password`, or asks with GETPASSWORD1.
// False (and an empty password, and the run cancelled) when the user cancels;
// false without a dialog in the unattended mode.
// `kind` 2 asks without an owner while the main dialog is hidden.
bool OnPasswordNeeded(int kind, const std::u16string& fileName, ProtectedPassword& password);

}  // namespace qrx
