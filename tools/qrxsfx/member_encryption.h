// WinZip AES-256 (AE-2) for the members of an installer built with a
// password: a random salt per member, keys from PBKDF2-HMAC-SHA1, AES in
// counter mode and an HMAC-SHA1 authentication code over the ciphertext, with
// the module's own crypto code. The password is taken as UTF-8, which the
// module tries after the ANSI bytes, so it works on any Windows code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrxsfx {

class OutputFile;

// Salt (16 bytes for AES-256) and password verification value (2 bytes) that
// come first in an encrypted member's data.
constexpr std::size_t kAesPrefixBytes = 18;
// The authentication code that ends it.
constexpr std::size_t kAesCodeBytes = 10;

// Encrypts the member data from `dataStart` to the end of `out` in place,
// fills the kAesPrefixBytes before `dataStart` with the salt and the
// verification value, and appends the 10-byte authentication code. False with
// `error` set when the file could not be read or written, or no random salt
// could be had.
bool EncryptMemberData(OutputFile& out, std::uint64_t dataStart, const std::string& password, std::string& error);

}  // namespace qrxsfx
