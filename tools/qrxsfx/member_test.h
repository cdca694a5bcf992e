// Tests every member of an installer with the module's engine in test mode:
// each member is read, decrypted, decoded and checked (CRC-32, the AES
// authentication code) exactly as an installation would, and nothing is
// written anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/exit_codes.h"

namespace qrxsfx {

struct MemberTestResult {
  qrx::QRX_EXIT exitCode = qrx::XC_SUCCESS;  // what the module would return for the same archive
  std::uint64_t entriesSeen = 0;             // members the engine reached
  std::vector<std::string> lines;            // the engine's other error lines (UTF-8)
  std::vector<std::string> wrongPassword;    // members the password given did not open
  std::string passwordNeededBy;              // the first encrypted member, when no password was given
};

// `password` (UTF-8) is given to the engine as the module's -p would be;
// without one, the test stops at the first encrypted member.
MemberTestResult TestMembers(const std::string& installer, const std::string& password);

}  // namespace qrxsfx
