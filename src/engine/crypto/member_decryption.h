// Decryption of encrypted members for the extraction loop: the password check
// against the member's encryption header (traditional PKWARE or WinZip AES),
// in-place decryption of every input block loaded for the member, and the
// WinZip AES authentication code. The keys live in ctx.cipherState, which the
// engine destroys (and so wipes) at the end of every run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/extraction_context.h"

namespace qrx {

// Results of CheckPassword.
enum class PasswordCheck {
  kAccepted,         // cipher ready; member bytes already loaded are decrypted
  kHeaderTooShort,   // the member cannot hold its encryption header or AES code
  kPromptCancelled,  // the user cancelled the password prompt
  kInAdvanceWrong,   // a password supplied in advance does not fit; not asked
                     // again, and left to the caller to report
};

// For the member about to be extracted (ctx.currentEntry, ctx.memberAes,
// ctx.localHeader, ctx.expectedCrc, with the input positioned at its packed
// data and ctx.memberBytesLeft its packed size): reads the encryption header,
// obtains a password (the store, a password supplied in advance, or
// OnPasswordNeeded) and verifies it, trying the ANSI code page first and UTF-8
// second. A wrong password is reported and asked for again, unless it was
// supplied in advance. For AES members the 10-byte authentication code is
// taken off ctx.memberBytesLeft.
PasswordCheck CheckPassword(ExtractionContext& ctx);

// Decrypts `count` bytes in place with the current member's cipher.
void DecryptRun(ExtractionContext& ctx, std::uint8_t* bytes, std::size_t count);

// The first 10 bytes of the HMAC-SHA1 of all ciphertext given to DecryptRun
// for the current AES member.
void AesAuthenticationCode(ExtractionContext& ctx, std::uint8_t* out10);

}  // namespace qrx
