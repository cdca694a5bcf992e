// Process exit codes. A value of this type is also thrown to end an operation
// that cannot go on; whoever catches it finds the same code already raised in
// the error tracker.
#pragma once

#include <cstdint>

namespace qrx {

enum QRX_EXIT : std::uint32_t {
  XC_SUCCESS = 0,         // no problem; the starting value
  XC_WARNING = 1,         // a non-fatal problem
  XC_FATAL = 2,           // close or seek failure, unknown method, unexpected failure
  XC_CRC = 3,             // checksum mismatch or corrupt archive
  // 4 is not used.
  XC_WRITE = 5,           // a file could not be written
  XC_OPEN = 6,            // a file could not be opened
  XC_BAD_REQUEST = 7,     // the engine rejected its own parameters
  XC_MEMORY = 8,          // not enough memory
  XC_CREATE = 9,          // a file could not be created
  XC_NO_FILES = 10,       // no file was processed
  XC_BAD_PASSWORD = 11,   // the password was wrong
  XC_READ = 12,           // a read error
  XC_USER_BREAK = 255,    // the user cancelled
};

}  // namespace qrx
