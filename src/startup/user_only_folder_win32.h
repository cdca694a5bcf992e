// The security descriptor a user-only folder is created with.
#pragma once

#include <windows.h>

namespace qrx {

// Makes `descriptor` hold `acl` as its access list, protected: a folder
// created with it gets exactly `acl`, without the inheritable entries of the
// folder it is created in (which the system would add to an unprotected
// list). False when the descriptor could not be made.
bool InitUserOnlyDescriptor(SECURITY_DESCRIPTOR& descriptor, PACL acl);

}  // namespace qrx
